/*
 * Checks what a download sends to simulated programmers and what they keep for standalone mode:
 * the first byte of each sent packet, the panel lines, gauge colour, download counter and the
 * stored images. Each test attaches programmers, loads an image, clicks the download button and
 * then calls Settle, so every reply has been delivered before anything is checked.
 * DownloadVerdictTest adds a scratch program directory and a timer tick, so the auto-exit verdict
 * and its result file can be checked.
 */
#include "ops/standalone_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/startup.h"
#include "ops/progress_reports.h"
#include "transfer_fixture.h"

namespace quorlin {
namespace {

class DownloadTest : public TransferFixture {
 protected:
  // Keeps only byte 0 of each packet sent on the channel, so a whole download compares as one
  // short code sequence.
  std::vector<uint8_t> SentCodes(int channel) {
    std::vector<uint8_t> codes;
    for (const auto& packet : SentPackets(channel)) codes.push_back(packet[0]);
    return codes;
  }
  // True only when the simulator holds a stored main image and every byte from MainFlashStart to
  // MainFlashEnd, both ends included, equals the loaded image.
  bool StoredMainMatches(int channel) {
    const AppState& s = ctx->state;
    const auto stored = Sim(channel).StandaloneMode().StoredMain();
    // An empty store means nothing was downloaded, so it counts as a mismatch rather than letting
    // the loop index past the end.
    if (stored.empty()) return false;
    for (uint32_t a = s.MainFlashStart; a <= s.MainFlashEnd; ++a)
      if (stored[a] != ctx->images.MainImage[a]) return false;
    return true;
  }
};

TEST_F(DownloadTest, Msp430ImageGoesAsPackageMainBlockInfoBslAndReset) {
  Attach({0}, 1);
  LoadImage("MSP430F112x");  // 4 KB
  for (uint32_t a = 0x1000; a < 0x1100; ++a) ctx->images.MainImage[a] = static_cast<uint8_t>(a ^ 0x5A);
  SpdBtnDownLoadClick(*ctx);
  // The click only arms the exchange. No reply is processed until Settle runs.
  EXPECT_EQ(Ch(0).StepState, StepCode::DownloadStart);
  EXPECT_EQ(Ch(0).TimeoutTicks, 500);
  Settle();

  // Four codes for a 4 KB part: with one main block, the main-block code appears once.
  EXPECT_EQ(SentCodes(0), (std::vector<uint8_t>{0x53, 0x55, 0x5A, 0x8A}));
  EXPECT_EQ(ChannelLines(0),
            (std::vector<std::string>{"开始下载芯片数据......", "Download Info/BSL Data.......",
                                      "Download Success!"}));
  // After success the channel returns to Idle with Busy cleared, which lets a later click start
  // again.
  EXPECT_EQ(Ch(0).StepState, StepCode::Idle);
  EXPECT_EQ(Ch(0).Busy, 0);
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
  EXPECT_EQ(ctx->state.DownloadsDone, 1);
  EXPECT_TRUE(StoredMainMatches(0));
  const auto stored = Sim(0).StandaloneMode().StoredMain();
  EXPECT_EQ(stored[0x1000],
            static_cast<uint8_t>(0x1000 ^ 0x5A));  // the information memory came with the info/BSL block
  EXPECT_TRUE(Sim(0).StandaloneMode().Active());
}

TEST_F(DownloadTest, Mspm0ImageGoesWithDriverBlocksAndDataFlash) {
  Attach({0}, 1);
  LoadImage("MSPM0G3507xx");
  // Turns on the data-flash stage, which adds its own panel line and stores DataFlashImage.
  ctx->state.DataFlashStep = 1;
  for (size_t i = 0; i < ctx->images.DataFlashImage.size(); ++i)
    ctx->images.DataFlashImage[i] = static_cast<uint8_t>(i * 3 + 1);
  for (size_t i = 0; i < 1024; ++i) ctx->images.NonmainImage[i] = static_cast<uint8_t>(i + 9);
  SpdBtnDownLoadClick(*ctx);
  Settle();

  const uint16_t kb = ctx->state.FlashSizeKB;
  std::vector<uint8_t> expected = {0x53, 0x5F};
  // One main-block code for each started 4 KB of flash. For example, 130 KB gives (130 + 3) / 4 =
  // 33 blocks.
  expected.insert(expected.end(), (kb + 3) / 4, 0x55);
  expected.push_back(0x5A);
  expected.push_back(0x8A);
  EXPECT_EQ(SentCodes(0), expected);
  EXPECT_EQ(ChannelLines(0), (std::vector<std::string>{"开始下载芯片数据......", "Download Data Flash.......",
                                                       "Download Success!"}));
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
  const sim::Standalone& stored = Sim(0).StandaloneMode();
  EXPECT_TRUE(StoredMainMatches(0));
  // 144 is the DriverFileSize that LoadImage sets for chips that use a flash driver.
  EXPECT_EQ(stored.StoredDriverSize(), 144);
  ASSERT_GE(stored.StoredDataFlash().size(), 4096u);
  EXPECT_TRUE(std::equal(stored.StoredDataFlash().begin(), stored.StoredDataFlash().begin() + 4096,
                         ctx->images.DataFlashImage.begin()));
  EXPECT_TRUE(std::equal(stored.StoredNonmain().begin(), stored.StoredNonmain().end(),
                         ctx->images.NonmainImage.begin()));

  // Without the data-flash step the main blocks lead straight to the reset.
  ctx->state.DataFlashStep = 0;
  // The same channel is downloaded again, so SentCodes now also holds the first run's codes. Only
  // the tail is checked.
  SpdBtnDownLoadClick(*ctx);
  Settle();
  const auto codes = SentCodes(0);
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[codes.size() - 2], 0x55);
  EXPECT_EQ(codes.back(), 0x8A);
}

// Programmers on C1, C3 and C4 of four listed slots: each gets its own first
// serial number by rank and the common stride, and their standalone runs
// hand out numbers that never meet.
TEST_F(DownloadTest, ProgrammersAfterAGapGetDistinctSerialNumbersAndCountFields) {
  // Three programmers among four listed slots leave C2 empty. Their ranks among the found
  // programmers are 0, 1 and 2.
  Attach({0, 2, 3}, 4);
  LoadImage("MSP430F213x");
  Controls& c = ctx->controls;
  c.CheckBoxSN.Checked = true;
  c.SNEdit.Text = "100";
  // With gain 2, rank r starts at 100 + 2r. The stride is 2 × 3 found programmers = 6.
  c.GainEdit.Text = "2";
  c.AddrEdit.Text = "0xE000";
  c.CheckBoxCtrl.Checked = true;
  c.SpinEditNum.Value = 3;
  SpdBtnDownLoadClick(*ctx);
  Settle();
  EXPECT_EQ(ctx->state.DownloadsDone, 3);
  // Channel index 1 has no programmer, so the download must not send anything to it.
  EXPECT_TRUE(SentPackets(1).empty());

  std::set<uint64_t> numbers;
  // If each run adds the stride, the channels hand out 100/106/112, 102/108/114 and 104/110/116,
  // which interleave without meeting.
  const std::vector<std::pair<int, uint32_t>> firsts = {{0, 100}, {2, 102}, {3, 104}};
  for (const auto& [channel, first] : firsts) {
    SCOPED_TRACE(channel);
    sim::Standalone& mode = Sim(channel).StandaloneMode();
    EXPECT_EQ(mode.Settings().SnFirst, first);
    EXPECT_EQ(mode.Settings().SnStride, 6);
    EXPECT_TRUE(mode.Settings().CountLimitOn);
    EXPECT_EQ(mode.Settings().CountLimit, 3);
    // Offers four chips with default outcomes, one more than the count limit, so the limit is what
    // ends the loop.
    mode.SetOutcomes({{}, {}, {}, {}});
    while (Sim(channel).RunStandaloneChip()) {
    }
    ASSERT_EQ(mode.Runs().size(), 3u);  // the count limit stops the fourth
    for (const sim::StandaloneRun& run : mode.Runs())
      EXPECT_TRUE(numbers.insert(run.Serial).second) << run.Serial;
  }
  Settle();
  // Three channels times three standalone runs each gives 9.
  EXPECT_EQ(ctx->state.TotalOk, 9);
  EXPECT_EQ(LastLine(3), "OK=3, NG=0.");
}

class DownloadVerdictTest : public DownloadTest {
 protected:
  // The override does not call DownloadTest's SetUp. It only sets the program directory, so the
  // result file lands in a per-process temporary folder.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("quorlin-dl-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ctx->state.ProgramDir = dir.string() + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Runs one auto-exit timer tick and reports whether that tick closed the main window.
  bool Closed() {
    Timer1Timer(*ctx);
    return ctx->mainWindowClosed;
  }
  std::filesystem::path dir;
};

// A programmer counts as downloaded only while its latest download is good,
// and only once: a second good download on C1 while C2 keeps failing must not
// make the command line report success.
TEST_F(DownloadVerdictTest, AutoExitWaitsForEveryFoundProgrammer) {
  Attach({0, 1}, 2);
  LoadImage("MSP430F112x");
  ctx->state.AutoExitAfterDownload = 1;
  // C2 fails its download step with code 0x45, so only C1 counts as downloaded.
  Sim(1).FailStep(sim::SimStep::Download, 0x45);
  SpdBtnDownLoadClick(*ctx);
  Settle();
  EXPECT_EQ(LastLine(1), "命令执行错误!");
  EXPECT_EQ(GaugeOf(1).Colour, GaugeColour::Red);
  EXPECT_EQ(SentCodes(1), std::vector<uint8_t>{0x53});  // no reset after a failure
  EXPECT_EQ(ctx->state.DownloadsDone, 1);
  EXPECT_FALSE(Closed());

  // A second good download on C1 must not raise the count past one per programmer.
  SpdBtnDownLoadClick(*ctx);
  Settle();
  EXPECT_EQ(ctx->state.DownloadsDone, 1);
  EXPECT_FALSE(Closed());

  // Clearing the faults lets C2 succeed, so both found programmers are now downloaded.
  Sim(1).SetFaults({});
  SpdBtnDownLoadClick(*ctx);
  Settle();
  EXPECT_EQ(ctx->state.DownloadsDone, 2);
  EXPECT_TRUE(Closed());
  std::ifstream result(dir / "ResDW.Txt", std::ios::binary);
  std::string line;
  std::getline(result, line);
  // getline stops at '\n', so the '\r' of the CRLF line ending stays in the string.
  EXPECT_EQ(line, "Download Success\r");
}

// With no programmer found a download starts nowhere, series or not: nothing
// is refused and the store is not asked for numbers.
TEST_F(DownloadTest, WithNoProgrammerFoundASeriesChangesNothing) {
  // No Attach here, so no programmer is found.
  LoadImage("MSP430F112x");
  Controls& c = ctx->controls;
  c.CheckBoxSN.Checked = true;
  c.AddrEdit.Text = "0xE000";
  c.CheckBoxCtrl.Checked = true;
  c.SpinEditNum.Value = 3;
  SpdBtnDownLoadClick(*ctx);
  // Captures the panel after a series-less click, as the reference for the click with a series
  // set.
  const std::vector<std::string> withoutSeries = ctx->panel.Lines();
  ctx->serialSeries = "LINE-A";
  SpdBtnDownLoadClick(*ctx);
  EXPECT_EQ(ctx->panel.Lines(), withoutSeries);
  EXPECT_TRUE(prompter.Boxes().empty());
}

// Each missing precondition shows its own prompt, and neither click sends anything.
TEST_F(DownloadTest, NeedsChipAndFile) {
  Attach({0}, 1);
  SpdBtnDownLoadClick(*ctx);
  ChooseChip("MSP430F112x");
  SpdBtnDownLoadClick(*ctx);
  ASSERT_EQ(prompter.Boxes().size(), 2u);
  EXPECT_EQ(prompter.Boxes()[0].Text, "请先选择芯片型号！");
  EXPECT_EQ(prompter.Boxes()[1].Text, "请先加载目标文件！");
  EXPECT_TRUE(SentPackets(0).empty());
}

}  // namespace
}  // namespace quorlin
