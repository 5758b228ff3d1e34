// A channel whose line fails, whose reply comes late or whose command never
// went out ends at once and alone; its neighbours carry on.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "link/channels.h"
#include "ops/collect_settings.h"
#include "ops/engine_commands.h"
#include "ops/standalone_download.h"
#include "ops/step_starters.h"
#include "transfer_fixture.h"

namespace quorlin {
namespace {

class ChannelFaultsTest : public TransferFixture {
 protected:
  bool Posted(int channel, const std::string& text) {
    const auto lines = ChannelLines(channel);
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  void LoadImageAsFile(const std::string& chip) {
    LoadImage(chip);
    ctx->state.ImageLoaded = 1;
  }
  void ExpectEndedRed(int channel) {
    EXPECT_EQ(Ch(channel).Busy, 0);
    EXPECT_EQ(Ch(channel).StepState, StepCode::Idle);
    EXPECT_EQ(GaugeOf(channel).Colour, GaugeColour::Red);
  }
};

TEST_F(ChannelFaultsTest, ALineErrorEndsThatChainAndItsLateRepliesAreIgnored) {
  Attach({0, 1}, 2);
  LoadImageAsFile("MSP430F149x");
  AutoProg1Click(*ctx);
  // The erase answer of C1 is already on its way when the line fails.
  OnReceiveError(*ctx, 0, 0x8);
  ExpectEndedRed(0);
  EXPECT_EQ(LastLine(0), "串口线路错误（0x8），操作已终止！");
  Settle();
  EXPECT_EQ(LastLine(0), "串口线路错误（0x8），操作已终止！");
  EXPECT_FALSE(Posted(0, "Chip has been erased!"));
  EXPECT_EQ(LastLine(1), "Programming Success!");
  EXPECT_EQ(GaugeOf(1).Colour, GaugeColour::Blue);
}

TEST_F(ChannelFaultsTest, AReplyAnswersOnlyTheStepThatSentItsCommand) {
  Attach({0}, 1);
  LoadImageAsFile("MSP430F149x");
  Sim(0).FailStep(sim::SimStep::Erase, 0x4A);
  SpdBtnVerifyClick(*ctx);
  // Half of the verify answer arrives; the step times out before the rest.
  const std::vector<uint8_t> late = links[0]->Pending();
  ASSERT_FALSE(late.empty());
  OnReceiveData(*ctx, 0, std::span(late).first(late.size() / 2));
  Tick(kReceiveTimeoutTicks);
  EXPECT_EQ(LastLine(0), "命令执行操作超时！");
  EXPECT_EQ(Ch(0).RxCount, 0);

  // The erase goes out; the whole late verify answer comes first, then a reply
  // to another command, then the erase's own failure.
  SpdBtnEraseClick(*ctx);
  AnswerStatus(0, 0, kCmdReadMainBlock);
  Settle();
  EXPECT_FALSE(Posted(0, "Chip has been erased!"));
  EXPECT_EQ(LastLine(0), "芯片错误: 无响应!");
  ExpectEndedRed(0);
}

TEST_F(ChannelFaultsTest, ACommandThatCannotBeSentEndsItsChannelAtOnce) {
  struct Case {
    const char* name;
    const char* chip;
    std::function<void()> spoil;
    ChannelStarter start;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"NONMAIN for an MSP430", "MSP430F149x", [] {}, StartWriteNonmain,
       "NONMAIN只适用于MSPM0芯片，命令未发送！"},
      {"driver piece too long for its packet", "MSPM0G3507xx",
       [this] { PutLe16(ctx->images.DriverImage, 32 + 2, 8055); },  // the blank-check piece
       StartBlankCheck, "Flash驱动片段超出数据包长度，命令未发送！"},
      {"port closed", "MSP430F149x",
       [this] {
         Port(0).SetName("ttyQ1");
         Port(0).Close();
       },
       StartErase, "端口ttyQ1未打开，命令未发送！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(1);
    LoadImage(c.chip);
    ASSERT_TRUE(CollectSettings(*ctx));
    c.spoil();
    ctx->panel.Clear();
    c.start(*ctx, 0);
    EXPECT_TRUE(SentPackets(0).empty());
    ExpectEndedRed(0);
    EXPECT_EQ(LastLine(0), c.line);
    std::string error;
    Port(0).Open(error);
  }
}

TEST_F(ChannelFaultsTest, ADownloadBlockThatCannotBeSentEndsItsChannelAtOnce) {
  Connect(1);
  LoadImage("MSP430F149x");
  ASSERT_TRUE(CollectSettings(*ctx));
  StartDownloadMain(*ctx, 0);
  ASSERT_GT(Ch(0).BlockTotal, kBlockKB);
  Port(0).SetName("ttyQ1");
  Port(0).Close();
  AnswerStatus(0, 0, kCmdDownloadMainBlock);
  ExpectEndedRed(0);
  EXPECT_EQ(LastLine(0), "端口ttyQ1未打开，命令未发送！");
  std::string error;
  Port(0).Open(error);
}

}  // namespace
}  // namespace quorlin
