/*
 * Tests start-up, command-line parsing, exit, the result file and gauge layout on a fresh
 * TestContext, whose fixed clock gives every panel line the same time stamp. StartupTest gives
 * each test its own scratch directory, named from the process id and test name, and passes it to
 * FormShow as the program directory. Firmware and result files are then looked for there. Tests
 * without the fixture build one context per case, so no state carries over between cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "link/channels.h"
#include "ops/firmware_file.h"
#include "state/gauge_layout.h"
#include "test_context.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::TestContext;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quorlin-startup-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears any leftover from an earlier run with the same process id, so the checks that a file
    // is absent start from an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Restores owner write access first. Otherwise a test that made the folder read-only would
    // leave remove_all unable to delete it.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
  std::string Dir() const { return dir.string(); }
  std::string ResultFile() const { return (dir / "ResDW.Txt").string(); }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir;
  TestContext t;
};

TEST_F(StartupTest, FirstLinesAndMissingFirmware) {
  FormShow(t.ctx, Dir(), {});
  const auto& lines = t.ctx.panel.Lines();
  ASSERT_EQ(lines.size(), 2u);
  // Both lines carry the fixed clock's time after the "> " prefix.
  EXPECT_EQ(lines[0], "> 14:03:22 Hello Quorlin User!------");
  EXPECT_EQ(lines[1], "> 14:03:22 File of \"QuorlinX.FWR\" not Found!");
  ASSERT_EQ(t.prompter.Boxes().size(), 1u);
  // The prompt puts the program directory in front of the file name, while the panel line names
  // only the file.
  EXPECT_EQ(t.prompter.Boxes()[0].Text, Dir() + "/文件\"QuorlinX.FWR\"没有找到，请确认！");
  EXPECT_EQ(t.ctx.state.ProgramDir, Dir() + "/");
  EXPECT_EQ(t.ctx.state.StartupPending, 1);
  EXPECT_EQ(t.ctx.state.FirmwareFileOk, 0);
  EXPECT_EQ(t.ctx.state.PacketTag, 13);
  EXPECT_EQ(t.ctx.state.ParamWord20, 1024);
  EXPECT_EQ(t.ctx.state.EraseCtlWord, 0xA504);
  EXPECT_FALSE(t.ctx.controls.TabSheetBSL.Visible);
  EXPECT_FALSE(t.ctx.controls.PanelCRCVisible);
}

TEST_F(StartupTest, PresentFirmwareFileIsLoadedAndChecked) {
  const std::vector<uint8_t> firmware(2048, 0x5A);
  const auto file = BuildFirmwareFile(firmware, 0x13FF, FirmwareFileParts{});
  ASSERT_TRUE(file);
  std::ofstream(dir / "QuorlinX.FWR", std::ios::binary)
      .write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
  FormShow(t.ctx, Dir(), {});
  EXPECT_EQ(t.ctx.state.FirmwareFileOk, 1);
  EXPECT_EQ(t.ctx.state.FwEnd, 0x13FF);
  EXPECT_TRUE(t.prompter.Boxes().empty());
}

TEST_F(StartupTest, StaleResultFileIsDeletedAtStartup) {
  std::ofstream(ResultFile()) << "Download Success\r\n";
  FormShow(t.ctx, Dir(), {});
  EXPECT_FALSE(fs::exists(ResultFile()));
}

TEST(CommandLine, Arguments) {
  struct Case {
    std::vector<std::string> args;
    uint8_t cmdLineMode;
    uint8_t autoExit;
  };
  // Any argument turns on command-line mode. Only a second argument equal to "off" in any letter
  // case turns on auto exit, so a trailing space fails it, and arguments after the second are
  // ignored.
  const std::vector<Case> cases = {
      {{}, 0, 0},           {{"project.pov"}, 1, 0}, {{"x", "off"}, 1, 1},
      {{"x", "Off"}, 1, 1}, {{"x", "OFF "}, 1, 0},   {{"x", "OFF", "more"}, 1, 1},
  };
  for (const auto& c : cases) {
    TestContext t;
    t.ctx.state.DownloadsDone = 3;
    ReadCommandLine(t.ctx.state, c.args);
    EXPECT_EQ(t.ctx.state.CmdLineMode, c.cmdLineMode) << c.args.size();
    EXPECT_EQ(t.ctx.state.AutoExitAfterDownload, c.autoExit) << (c.args.size() > 1 ? c.args[1] : "");
    // Reading any arguments resets the download count, while an empty list leaves the earlier
    // value of 3.
    EXPECT_EQ(t.ctx.state.DownloadsDone, c.args.empty() ? 3 : 0);
  }
}

TEST_F(StartupTest, DeferredStepRunsOnceOnTheFirstTick) {
  // One configured device, so the deferred search logs exactly one search line.
  std::ofstream(dir / "ConfigFxz.ini") << "[Connection]\r\nDEV1=/dev/sim0\r\n";
  FormShow(t.ctx, Dir(), {});
  Timer2Timer(t.ctx);
  // The second tick must not repeat the search, because StartupPending has already dropped to 0.
  Timer2Timer(t.ctx);
  const auto& lines = t.ctx.panel.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "> 14:03:22 查找设备1............"), 1);
  EXPECT_EQ(t.ctx.state.StartupPending, 0);
}

TEST_F(StartupTest, ExitWritesTheVerdict) {
  struct Case {
    uint8_t found, done;
    const char* verdict;
  };
  // Success needs at least one found programmer and a download count equal to it, so 0 of 0 and 1
  // of 2 both fail. Every case writes into the same folder, and each exit overwrites the file.
  for (const Case& c : {Case{0, 0, "Download Failed!\r\n"}, Case{2, 1, "Download Failed!\r\n"},
                        Case{2, 2, "Download Success\r\n"}}) {
    TestContext t2;
    FormShow(t2.ctx, Dir(), {});
    t2.ctx.state.DevicesFound = c.found;
    t2.ctx.state.DownloadsDone = c.done;
    SpdBtnExitClick(t2.ctx);
    EXPECT_EQ(Slurp(ResultFile()), c.verdict);
    EXPECT_TRUE(t2.ctx.mainWindowClosed);
  }
}

TEST_F(StartupTest, CloseBoxWritesNoResultFileAndClosesPorts) {
  FormShow(t.ctx, Dir(), {});
  std::string error;
  ASSERT_TRUE(t.ctx.channels[3].Port->Open(error));
  FormClose(t.ctx);
  EXPECT_FALSE(fs::exists(ResultFile()));
  EXPECT_FALSE(t.ctx.channels[3].Port->IsOpen());
}

TEST_F(StartupTest, AutoExitOnlyWhenEveryFoundProgrammerDownloaded) {
  FormShow(t.ctx, Dir(), {"x", "OFF"});
  // With no programmer found, a count of zero equal to zero found still does not exit.
  Timer1Timer(t.ctx);  // nothing found, nothing done: never exits
  EXPECT_FALSE(t.ctx.mainWindowClosed);
  t.ctx.state.DevicesFound = 2;
  t.ctx.state.DownloadsDone = 1;
  Timer1Timer(t.ctx);
  EXPECT_FALSE(t.ctx.mainWindowClosed);
  t.ctx.state.DownloadsDone = 2;
  Timer1Timer(t.ctx);
  EXPECT_TRUE(t.ctx.mainWindowClosed);
  EXPECT_EQ(Slurp(ResultFile()), "Download Success\r\n");
}

TEST_F(StartupTest, UnwritableResultFileIsReportedOnceAndKeepsTheWindowOpen) {
  // Running as root ignores directory permissions, so the write failure is forced by putting a
  // directory where the result file goes.
  if (::geteuid() == 0) {
    // root ignores directory permissions: make the result file name a directory instead.
    FormShow(t.ctx, Dir(), {"x", "OFF"});
    fs::create_directories(ResultFile());
  } else {
    FormShow(t.ctx, Dir(), {"x", "OFF"});
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const size_t boxesBefore = t.prompter.Boxes().size();
  t.ctx.state.DevicesFound = 1;
  t.ctx.state.DownloadsDone = 1;
  // Five qualifying ticks must raise one error box, not five, and must leave the window open.
  for (int tick = 0; tick < 5; ++tick) Timer1Timer(t.ctx);
  EXPECT_FALSE(t.ctx.mainWindowClosed);
  EXPECT_EQ(t.prompter.Boxes().size(), boxesBefore + 1);
  EXPECT_EQ(t.prompter.Boxes().back().Kind, BoxKind::Error);
  SpdBtnExitClick(t.ctx);  // the operator still gets out
  EXPECT_TRUE(t.ctx.mainWindowClosed);
}

TEST(GaugeLayout, GaugesShownAndPanelHeight) {
  struct Case {
    uint8_t channels;
    int shown, firstTop, panelHeight;
  };
  // Odd counts above one round up to an even number of gauges, and 0 still shows one. Gauges sit
  // 20 apart and the last one is always at 468, so 3 channels give 4 gauges with the first at 468
  // − 3 × 20 = 408.
  const std::vector<Case> cases = {{0, 1, 468, 433}, {1, 1, 468, 433}, {2, 2, 448, 412},  {3, 4, 408, 372},
                                   {7, 8, 328, 292}, {8, 8, 328, 292}, {10, 10, 288, 252}};
  for (const Case& c : cases) {
    TestContext t;
    t.ctx.state.ChannelCount = c.channels;
    LayoutGauges(t.ctx.controls, t.ctx.state.ChannelCount);
    int shown = 0;
    for (const auto& g : t.ctx.controls.Gauges) shown += g.Visible ? 1 : 0;
    EXPECT_EQ(shown, c.shown) << int(c.channels);
    EXPECT_EQ(t.ctx.controls.Gauges[0].Top, c.firstTop) << int(c.channels);
    EXPECT_EQ(t.ctx.controls.Gauges[c.shown - 1].Top, 468) << int(c.channels);
    EXPECT_EQ(t.ctx.controls.InfoMemoHeight, c.panelHeight) << int(c.channels);
  }
}

TEST(MessagePanel, LinesAndLanguage) {
  TestContext t;
  int notified = 0;
  t.ctx.panel.SetObserver([&] { ++notified; });
  // AddInfoLine adds the "> " prefix and the clock's time, while Append stores its text as given.
  AddInfoLine(t.ctx.panel, t.ctx.clock, "text");
  t.ctx.panel.Append("> detail");
  EXPECT_EQ(t.ctx.panel.Lines(), (std::vector<std::string>{"> 14:03:22 text", "> detail"}));
  EXPECT_EQ(PickText(t.ctx, TextId::GaugeGood), "良好");
  t.ctx.state.LangEnglish = 1;
  EXPECT_EQ(PickText(t.ctx, TextId::GaugeGood), "Good");
  t.ctx.panel.Clear();
  EXPECT_TRUE(t.ctx.panel.Lines().empty());
  EXPECT_EQ(notified, 3);
}

}  // namespace
}  // namespace quorlin
