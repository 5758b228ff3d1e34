#include "app/production_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/startup.h"
#include "link/connection_file.h"
#include "ops/project_commands.h"
#include "transfer_fixture.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// A station started with a project on simulated programmers found by the
// start-up search through the connection file.
class ProductionStartTest : public TransferFixture {
 protected:
  // A project of a 4 KB MSP430 with a patterned image, saved in the program folder.
  void SetUp() override {
    dir = ctx->state.ProgramDir;
    LoadImage("MSP430F112x");
    projectPath = dir + "line.POV";
    ASSERT_TRUE(SaveProjectToPath(*ctx, projectPath));
    const auto& main = ctx->images.MainImage;
    savedMain.assign(main.begin() + ctx->state.MainFlashStart, main.begin() + ctx->state.MainFlashEnd + 1);
  }

  // `listed` ports in the connection file; programmers answer on the first `present`.
  void ListPorts(int listed, int present) {
    std::ofstream file(dir + kConnectionFileName, std::ios::binary);
    file << "; station\r\n[Connection]\r\n";
    for (int k = 0; k < listed; ++k) file << "DEV" << k + 1 << "=/dev/sim" << k << "\r\n";
    for (int k = 0; k < present; ++k) {
      programmers[k] = std::make_unique<sim::Programmer>();
      links[k] = std::make_unique<sim::SimLink>(*ctx, k, *programmers[k]);
    }
  }

  // The start-up step with the options, then the deferred step's search.
  void StartUp(const ProductionOptions& options) {
    FormShow(*ctx, dir, {});
    ArmProductionStart(ctx->state, options);
    startupBoxes = prompter.Boxes().size();
    Timer2Timer(*ctx);
  }
  ProductionOptions Download(bool exitWhenDone = true) const { return {projectPath, true, exitWhenDone}; }

  // Timer1 ticks, each followed by every answer the programmers have.
  void Run(int ticks) {
    for (int i = 0; i < ticks && !ctx->mainWindowClosed; ++i) {
      Timer1Timer(*ctx);
      Settle();
    }
  }

  bool HoldsProject(int channel) {
    const auto stored = Sim(channel).StandaloneMode().StoredMain();
    return stored.size() > ctx->state.MainFlashEnd &&
           std::equal(savedMain.begin(), savedMain.end(), stored.begin() + ctx->state.MainFlashStart);
  }
  bool StartedDownload(int channel) const {
    const auto lines = ChannelLines(channel);
    return std::find(lines.begin(), lines.end(), "开始下载芯片数据......") != lines.end();
  }
  std::string ResultFile() const {
    std::ifstream file(dir + kResultFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  bool PanelHas(const std::string& text) const {
    const auto& lines = ctx->panel.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(text); });
  }
  std::vector<std::string> BoxesAfterStartUp() const {
    std::vector<std::string> texts;
    for (size_t i = startupBoxes; i < prompter.Boxes().size(); ++i) texts.push_back(prompter.Boxes()[i].Text);
    return texts;
  }

  std::string dir;
  std::string projectPath;
  std::vector<uint8_t> savedMain;
  size_t startupBoxes = 0;
};

TEST_F(ProductionStartTest, DownloadsToEveryProgrammerOnceTheSearchIsAnsweredThenExits) {
  ListPorts(3, 3);
  StartUp(Download());
  EXPECT_EQ(ctx->state.CmdLineMode, 1);
  EXPECT_EQ(ctx->state.ImageLoaded, 0);  // FormShow erased the setup of SetUp

  // The second tick sends the identity requests; nothing starts before the answers are in.
  for (int i = 0; i < 2; ++i) Timer1Timer(*ctx);
  EXPECT_EQ(ctx->state.ImageLoaded, 0);
  Settle();
  EXPECT_EQ(ctx->state.DevicesFound, 3);
  Run(1);
  EXPECT_TRUE(PanelHas(kProjectOpenSuccessText));
  EXPECT_EQ(ctx->state.ChipName, "MSP430F112x");
  Run(3);

  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(HoldsProject(k));
    EXPECT_EQ(LastLine(k), "Download Success!");
  }
  EXPECT_EQ(ctx->state.DownloadsDone, 3);
  EXPECT_TRUE(ctx->mainWindowClosed);
  EXPECT_EQ(ResultFile(), "Download Success\r\n");
  EXPECT_TRUE(BoxesAfterStartUp().empty());  // unattended: the loaded notice stays in the panel
}

TEST_F(ProductionStartTest, AListedPortThatNeverAnswersIsLeftOutAfterTheAnswerTime) {
  ListPorts(3, 2);
  StartUp(Download());
  Run(2 + kProductionAnswerTicks - 1);
  EXPECT_EQ(ctx->state.ImageLoaded, 0);
  EXPECT_FALSE(StartedDownload(0));
  Run(1);
  EXPECT_EQ(LastLine(2), "此端口未找到编程器，不下载。");
  Run(3);
  EXPECT_TRUE(HoldsProject(0));
  EXPECT_TRUE(HoldsProject(1));
  // Every programmer that was found reported success.
  EXPECT_TRUE(ctx->mainWindowClosed);
  EXPECT_EQ(ResultFile(), "Download Success\r\n");
}

TEST_F(ProductionStartTest, AFailedDownloadEndsTheRunWithOneOnceEveryProgrammerHasEnded) {
  ListPorts(2, 2);
  Sim(1).FailStep(sim::SimStep::Download, 0x45);
  StartUp(Download());
  Run(8);
  EXPECT_TRUE(HoldsProject(0));
  EXPECT_EQ(GaugeOf(1).Colour, GaugeColour::Red);
  EXPECT_EQ(GaugeOf(1).Outcome, GaugeOutcome::Failed);
  EXPECT_EQ(GaugeOf(0).Outcome, GaugeOutcome::Good);
  EXPECT_EQ(ctx->state.DownloadsDone, 1);
  EXPECT_TRUE(ctx->mainWindowClosed);
  EXPECT_EQ(ctx->exitCode, kProductionFailed);
  EXPECT_EQ(ResultFile(), "Download Failed!\r\n");
}

TEST_F(ProductionStartTest, WithoutExitWhenDoneAFailedDownloadLeavesTheWindowOpen) {
  ListPorts(2, 2);
  Sim(1).FailStep(sim::SimStep::Download, 0x45);
  StartUp(Download(false));
  Run(8);
  EXPECT_EQ(GaugeOf(1).Outcome, GaugeOutcome::Failed);
  EXPECT_FALSE(ctx->mainWindowClosed);
  EXPECT_FALSE(fs::exists(dir + kResultFileName));
}

TEST_F(ProductionStartTest, NothingStartsWithoutAGoodProjectAndProgrammers) {
  struct Case {
    const char* name;
    int present;
    std::function<std::string(const std::string&)> project;  // the path given, from the saved one
    std::vector<std::string> lines;                          // the panel's last lines, in order
    int status;                                              // the run's exit status
    const char* result;                                      // the result file, empty when none
  };
  const std::string corrupted = "Project File Data Has Been Corrupted!";
  const std::vector<Case> cases = {
      {"missing file",
       2,
       [&](const std::string&) { return dir + "gone.POV"; },
       {"File of " + dir + "gone.POV is not found!"},
       kProductionRefused,
       ""},
      {"a byte changed",
       2,
       [](const std::string& path) {
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(600);
         file.put('\x55');
         return path;
       },
       {corrupted, "工程文件未能加载，不开始下载。"},
       kProductionRefused,
       ""},
      {"no programmer answered",
       0,
       [](const std::string& path) { return path; },
       {kProjectOpenSuccessText, "没有找到编程器，不开始下载。"},
       kProductionFailed,
       "Download Failed!\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    fs::copy_file(projectPath, dir + "case.POV", fs::copy_options::overwrite_existing);
    fs::remove(dir + kResultFileName);
    ctx->mainWindowClosed = false;
    ListPorts(2, test.present);
    StartUp({test.project(dir + "case.POV"), true, true});
    Run(2 + kProductionAnswerTicks + 5);
    // The expected lines appear in order, the last one closing the panel.
    const auto& lines = ctx->panel.Lines();
    auto at = lines.begin();
    for (const std::string& text : test.lines) {
      at = std::find_if(at, lines.end(), [&](const std::string& l) { return l.ends_with(text); });
      ASSERT_NE(at, lines.end()) << text;
    }
    EXPECT_EQ(at + 1, lines.end());
    EXPECT_EQ(BoxesAfterStartUp(), std::vector<std::string>{test.lines.back()});
    for (int k = 0; k < 2; ++k) EXPECT_FALSE(StartedDownload(k));
    EXPECT_EQ(ctx->state.DownloadsDone, 0);
    // Nobody is there to read the panel: the run ends, saying why by its status.
    EXPECT_TRUE(ctx->mainWindowClosed);
    EXPECT_EQ(ctx->exitCode, test.status);
    EXPECT_EQ(ResultFile(), test.result);
    links = {};
    programmers = {};
  }
}

TEST_F(ProductionStartTest, AProjectAloneIsLoadedAndNothingIsDownloaded) {
  ListPorts(1, 1);
  StartUp({projectPath, false, false});
  Run(4);
  EXPECT_EQ(ctx->state.ImageLoaded, 1);
  EXPECT_EQ(ctx->state.AutoExitAfterDownload, 0);
  EXPECT_EQ(ctx->state.CmdLineMode, 0);  // an operator is there: the boxes stay
  EXPECT_FALSE(StartedDownload(0));
}

TEST(ProductionOptions, WithoutAProjectTheCommandLineKeepsItsMeaning) {
  testing::TestContext t;
  ReadCommandLine(t.ctx.state, {});
  ArmProductionStart(t.ctx.state, {});
  EXPECT_EQ(t.ctx.state.CmdLineMode, 0);
  EXPECT_EQ(t.ctx.state.ProductionPending, 0);

  // Plain fields: GCC 12 warns wrongly about nested aggregates of strings in a table.
  struct Case {
    const char* project;
    bool download;
    bool exitWhenDone;
    const char* error;
  };
  const Case cases[] = {
      {"", false, false, ""},
      {"a.POV", false, false, ""},
      {"a.POV", true, false, ""},
      {"a.POV", true, true, ""},
      {"", true, false, "--download needs --project P.POV"},
      {"a.POV", false, true, "--exit-when-done needs --download"},
  };
  for (const Case& test : cases)
    EXPECT_EQ(CheckProductionOptions({test.project, test.download, test.exitWhenDone}), test.error);
}

}  // namespace
}  // namespace quorlin
