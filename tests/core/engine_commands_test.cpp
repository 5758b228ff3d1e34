/*
 * Drives the command entry points and step starters directly against in-memory ports, with no
 * simulated chip, and answers channels by hand. The tests check what each command refuses and in
 * which order, which channels a command walks and starts, how each step's watchdog budget and
 * gauge behave, and how the program step walks the image block by block. Cases that start channel
 * 0 end it with FinishChannel so the next one starts idle.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "link/channels.h"
#include "ops/engine_commands.h"
#include "ops/standalone_download.h"
#include "ops/step_starters.h"

namespace quorlin {
namespace {

class EngineCommandsTest : public EngineFixture {
 protected:
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const ShownBox& box : prompter.Boxes()) texts.push_back(box.Text);
    return texts;
  }
};

TEST_F(EngineCommandsTest, PreconditionsAreCheckedInOrderAndStopTheCommand) {
  struct Case {
    const char* name;
    void (*command)(Context&);
    bool chip;
    bool file;
    bool channel1;
    std::string box;  // empty: the command starts
  };
  // Checks come chip first, then file, then channel 1's connection: the second case lacks both
  // chip and file and gets the chip box. Erase, blank check and fuse run without a file.
  const std::vector<Case> cases = {
      {"erase without chip", SpdBtnEraseClick, false, true, true, "请先选择芯片型号！"},
      {"program without chip or file", SpdBtnProgClick, false, false, true, "请先选择芯片型号！"},
      {"program without file", SpdBtnProgClick, true, false, true, "请先加载目标文件！"},
      {"verify without file", SpdBtnVerifyClick, true, false, true, "请先加载目标文件！"},
      {"automatic without file", AutoProg1Click, true, false, true, "请先加载目标文件！"},
      {"erase needs no file", SpdBtnEraseClick, true, false, true, ""},
      {"blank check needs no file", SpdBtnBlankChkClick, true, false, true, ""},
      {"fuse needs no file", SpdBtnFuseClick, true, false, true, ""},
      {"check fuse without channel 1", CheckFuseBtnClick, true, true, false, "请连接好设备！"},
      {"check fuse sends nothing", CheckFuseBtnClick, true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseChip("MSP430F149x");
    // Set after ChooseChip so the case's flags override what choosing the chip set.
    ctx->state.ChipChosen = c.chip;
    ctx->state.ImageLoaded = c.file;
    Connect(1);
    ctx->channels[0].Connected = c.channel1;
    const size_t boxesBefore = prompter.Boxes().size();
    c.command(*ctx);
    const bool sent = !Port(0).TakeSent().empty();
    if (c.box.empty()) {
      EXPECT_EQ(prompter.Boxes().size(), boxesBefore);
      // Check fuse passes its checks yet sends nothing; every other command that starts sends at
      // once.
      EXPECT_EQ(sent, c.command != CheckFuseBtnClick);
    } else {
      ASSERT_EQ(prompter.Boxes().size(), boxesBefore + 1);
      EXPECT_EQ(prompter.Boxes().back().Text, c.box);
      EXPECT_EQ(prompter.Boxes().back().Kind, BoxKind::Information);
      EXPECT_FALSE(sent);
    }
    FinishChannel(*ctx, 0, false);
  }
}

TEST_F(EngineCommandsTest, TheWalkStartsIdleConnectedChannelsOfTheListOnly) {
  ChooseChip("MSP430F149x");
  ctx->state.ImageLoaded = 1;
  Connect(4);
  // Index 3 is connected but outside the count, index 1 is disconnected and index 2 is busy
  // verifying, so only index 0 should receive the erase.
  ctx->state.ChannelCount = 3;  // channel 4 is connected but not listed
  Ch(1).Connected = 0;
  StartVerify(*ctx, 2);  // busy with another chain
  // Drains the verify's packet so only what the erase sends is checked below.
  Port(2).TakeSent();
  for (int k = 0; k < 4; ++k) {
    Ch(k).RxCount = 7;
    Ch(k).AutoSequence = 1;
  }
  SpdBtnEraseClick(*ctx);
  EXPECT_FALSE(Port(0).TakeSent().empty());
  EXPECT_TRUE(Port(1).TakeSent().empty());
  EXPECT_TRUE(Port(2).TakeSent().empty());
  EXPECT_EQ(Ch(2).StepState, StepCode::Verify);  // its chain runs on
  EXPECT_TRUE(Port(3).TakeSent().empty());
  // The reset reaches each listed channel, busy or disconnected, but not the unlisted fourth,
  // whose RxCount keeps its 7.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Ch(k).RxCount, 0);
    EXPECT_EQ(Ch(k).AutoSequence, 0);  // single-step commands clear it, busy or not
  }
  EXPECT_EQ(Ch(3).RxCount, 7);

  // Automatic programming keeps the flag and sets it on the channels it starts.
  FinishChannel(*ctx, 0, false);
  // Index 1 is still disconnected, so the automatic run neither starts it nor clears its flag.
  Ch(1).AutoSequence = 1;
  AutoProg1Click(*ctx);
  EXPECT_EQ(Ch(0).AutoSequence, 1);
  EXPECT_EQ(Ch(0).StepState, StepCode::Erase);
  EXPECT_EQ(Ch(1).AutoSequence, 1);
}

TEST_F(EngineCommandsTest, WithNoChannelConnectedTheCollectStepRunsAndNothingIsSent) {
  ChooseChip("MSP430F149x");
  ctx->state.ChannelCount = 2;
  ctx->state.FlashSizeKB = 33;
  Ch(0).RxCount = 5;
  SpdBtnBlankChkClick(*ctx);
  // The settings step copies FlashSizeKB into OpFlashSizeKB and clears RxCount even though no
  // channel is connected.
  EXPECT_EQ(ctx->state.OpFlashSizeKB, 33);
  EXPECT_EQ(Ch(0).RxCount, 0);
  for (int k = 0; k < kChannelCount; ++k) EXPECT_TRUE(Port(k).TakeSent().empty());
}

TEST_F(EngineCommandsTest, ATextThatIsNoNumberStopsTheCommandAfterItsBox) {
  ChooseChip("MSP430F149x");
  Connect(1);
  // A gain text that does not parse ends the command with a box quoting it, before any channel is
  // started.
  ctx->controls.GainEdit.Text = "0xZZ";
  SpdBtnEraseClick(*ctx);
  ASSERT_EQ(prompter.Boxes().size(), 1u);
  EXPECT_EQ(prompter.Boxes()[0].Text, "'0xZZ' is not a valid integer value.");
  EXPECT_TRUE(Port(0).TakeSent().empty());
}

TEST_F(EngineCommandsTest, AnMspm0WithoutItsDriverIsRefusedBeforeAnythingIsSent) {
  ChooseChip("MSPM0G3507xx");
  ctx->state.DriverLoaded = 0;
  ctx->state.ImageLoaded = 1;
  Connect(1);
  AutoProg1Click(*ctx);
  ASSERT_FALSE(prompter.Boxes().empty());
  EXPECT_EQ(prompter.Boxes().back().Kind, BoxKind::Warning);
  EXPECT_EQ(prompter.Boxes().back().Text, "未加载有效的Flash驱动文件，MSPM0操作已取消！");
  EXPECT_TRUE(Port(0).TakeSent().empty());
  EXPECT_EQ(Ch(0).Busy, 0);
}

// An image read with bad lines or with data outside the chip is loaded but
// never programmed, verified or downloaded; commands without the file still run.
TEST_F(EngineCommandsTest, AnImageThatIsNotReadyIsRefusedBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    uint32_t lineErrors;
    uint32_t outsideRanges;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"bad lines", 1, 0, "Bad lines in the loaded object file: 1; load a correct file before programming!"},
      {"outside data", 0, 2,
       "The object file holds data outside the chip's memories: check the chip and the file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseChip("MSP430F149x");
    // English is selected so the refusals come in the English texts the cases hold.
    ctx->state.LangEnglish = 1;
    ctx->state.ImageLoaded = 1;
    ctx->state.FileLineErrorCount = c.lineErrors;
    ctx->state.FileOutsideRangeCount = c.outsideRanges;
    Connect(1);
    // Each of these five commands uses the image and must refuse on its own: one warning box, the
    // same text on the panel after its prefix, nothing sent and channel 0 not busy.
    for (void (*command)(Context&) :
         {SpdBtnProgClick, SpdBtnVerifyClick, AutoProg1Click, SpdBtnWtNoMAClick, SpdBtnDownLoadClick}) {
      const size_t boxesBefore = prompter.Boxes().size();
      command(*ctx);
      ASSERT_EQ(prompter.Boxes().size(), boxesBefore + 1);
      EXPECT_EQ(prompter.Boxes().back().Kind, BoxKind::Warning);
      EXPECT_EQ(prompter.Boxes().back().Text, c.refusal);
      EXPECT_EQ(ctx->panel.Lines().back(), "> 14:03:22 " + c.refusal);
      EXPECT_TRUE(Port(0).TakeSent().empty());
      EXPECT_EQ(Ch(0).Busy, 0);
    }
    SpdBtnEraseClick(*ctx);
    EXPECT_FALSE(Port(0).TakeSent().empty());
    FinishChannel(*ctx, 0, false);
  }
}

TEST_F(EngineCommandsTest, EachStepHasItsTimeBudget) {
  ChooseChip("MSP430F149x");
  ctx->state.OpFlashSizeKB = 60;
  struct Case {
    const char* name;
    ChannelStarter start;
    int ticks;
    bool timedGauge;
  };
  // Budgets in ticks: blank check 1500, erase 1000, program 500, verify 500, DSSM 1000; the names
  // give 20 ticks per second.
  const std::vector<Case> cases = {
      {"blank check 75 s", StartBlankCheck, 1500, true}, {"erase 50 s", StartErase, 1000, true},
      {"program 25 s", StartProgramMain, 500, false},    {"verify 25 s", StartVerify, 500, true},
      {"dssm 50 s", StartDssmMassErase, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx->panel.Clear();
    c.start(*ctx, 0);
    // Timed steps size their gauge to the budget; the program gauge is sized to OpFlashSizeKB, 60
    // here.
    EXPECT_EQ(GaugeOf(0).MaxValue, c.timedGauge ? c.ticks : 60);
    Tick(c.ticks - 1);
    EXPECT_EQ(Ch(0).Busy, 1);
    // After budget - 1 ticks a timed gauge would stand at 2 + budget - 1 and is clamped: erase
    // reaches 2 + 999 = 1001, held at 1000. The program gauge stays at 2.
    EXPECT_EQ(GaugeOf(0).Position, c.timedGauge ? c.ticks : 2);  // 2 + ticks - 1, clamped at the maximum
    // The budget's last tick ends the step with the timeout line, a red gauge and an idle channel.
    Tick(1);
    EXPECT_EQ(Ch(0).Busy, 0);
    EXPECT_EQ(LastLine(0), "命令执行操作超时！");
    EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Red);
    EXPECT_EQ(Ch(0).StepState, StepCode::Idle);
  }
  // Idle again at once: the next step starts.
  StartErase(*ctx, 0);
  EXPECT_EQ(Ch(0).StepState, StepCode::Erase);
}

TEST_F(EngineCommandsTest, TimedGaugesAdvanceOnePerTickEachOnItsOwn) {
  ChooseChip("MSP430F149x");
  StartBlankCheck(*ctx, 0);
  Tick(10);
  StartErase(*ctx, 1);
  Tick(5);
  StartProgramMain(*ctx, 2);  // block progress, not time
  Tick(3);
  // Channel 0 has run 10 + 5 + 3 = 18 ticks and channel 1 5 + 3 = 8, both from 2; channel 2's
  // program gauge moves only with blocks.
  EXPECT_EQ(GaugeOf(0).Position, 2 + 18);
  EXPECT_EQ(GaugeOf(1).Position, 2 + 8);
  EXPECT_EQ(GaugeOf(2).Position, 2);
  // The remaining budget counts down one per tick: 1500 - 18 = 1482.
  EXPECT_EQ(Ch(0).TimeoutTicks, 1500 - 18);
}

TEST_F(EngineCommandsTest, TheBlockLoopSendsOneBlockPerStartedFourKilobytes) {
  ChooseChip("MSP430F149x");
  ctx->state.ImageLoaded = 1;
  Connect(1);
  // 92 KB gives blocks at 0, 4, ..., 88, 23 blocks; 90 KB gives the same 23, the last one partial;
  // 4 KB gives the single block 0.
  for (int kilobytes : {92, 90, 4}) {
    SCOPED_TRACE(kilobytes);
    ctx->state.FlashSizeKB = static_cast<uint16_t>(kilobytes);
    SpdBtnProgClick(*ctx);
    std::vector<int> blocks;
    // Each pass records the block numbers just sent, little-endian from packet bytes 1 and 2, and
    // answers status 6 under code 0x95 to move on; the guard ends a channel that never finishes.
    for (int guard = 0; guard < 100 && Ch(0).Busy; ++guard) {
      for (const auto& packet : SentPackets(0)) blocks.push_back(packet[1] | (packet[2] << 8));
      AnswerStatus(0, 6, 0x95);
    }
    std::vector<int> expected;
    for (int at = 0; at < kilobytes; at += 4) expected.push_back(at);
    EXPECT_EQ(blocks, expected);
    EXPECT_EQ(LastLine(0), "Main Flash Programming Success!");  // no verify after a single-step program
    EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
  }
}

}  // namespace
}  // namespace quorlin
