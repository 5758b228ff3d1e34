/*
 * Feeds single replies to one step at a time and checks how each step handler reads them: the
 * lines it posts, the gauge colour, the return to Idle, and that nothing more is sent. Prepare
 * selects the chip, connects channel 1, collects the settings and clears the panel before each
 * case, so only the step's own lines remain. Further tests cover replies with no step running, the
 * three layouts of the verify checks, and progress reports that move the gauge and count finished
 * runs.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "ops/collect_settings.h"
#include "ops/engine_commands.h"
#include "ops/step_starters.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

using testing_support::Bytes;
using testing_support::Reply;

constexpr const char* kMsp430 = "MSP430F149x";
constexpr const char* kMspm0 = "MSPM0G3507xx";

class EngineHandlersTest : public EngineFixture {
 protected:
  void Prepare(const char* chip) {
    ChooseChip(chip);
    Connect(1);
    ASSERT_TRUE(CollectSettings(*ctx));
    ctx->panel.Clear();
  }
};

// Flipping bits of the last byte breaks the packet's check but leaves its length and content as
// they were.
Bytes WithBadCheck(Bytes packet) {
  packet.back() ^= 0x5A;
  return packet;
}

TEST_F(EngineHandlersTest, EachStepOnGoodAndBadAnswers) {
  struct Case {
    const char* name;
    const char* chip;
    ChannelStarter start;
    Bytes reply;
    std::vector<std::string> lines;  // after the start message
    GaugeColour colour;
  };
  const Bytes big = Reply(0x93, {0x45, 1, 2, 3});  // a data reply is good whatever it starts with
  // Blank check: 6 is blank; 0x15 and 0x95 are not blank; 0x93 and 0x10 first post the protected
  // line, then an error-code line (0x93 shows as 0147, its decimal, and 0x93) or the
  // read-protected line; any other status is an unknown command. Lock bits: 0x65 is blown; 0 and 6
  // both post the generic success line, but only 0 leaves the gauge blue; 0x63 is not blown.
  const std::vector<Case> cases = {
      {"blank: acknowledged",
       kMsp430,
       StartBlankCheck,
       Reply(0x93, {6, 0}),
       {"Chip is Blank!"},
       GaugeColour::Blue},
      {"blank: not blank",
       kMsp430,
       StartBlankCheck,
       Reply(0x93, {0x15, 0}),
       {"Chip is not blank!"},
       GaugeColour::Red},
      {"blank: not blank, top bit",
       kMsp430,
       StartBlankCheck,
       Reply(0x93, {0x95, 0}),
       {"Chip is not blank!"},
       GaugeColour::Red},
      {"blank: protected",
       kMsp430,
       StartBlankCheck,
       Reply(0x93, {0x93, 0}),
       {"Chip ihas protected, Do chip Erasing...", "操作失败！错误代码: 0147/0x93"},
       GaugeColour::Red},
      {"blank: read protected",
       kMsp430,
       StartBlankCheck,
       Reply(0x93, {0x10, 0}),
       {"Chip ihas protected, Do chip Erasing...", "芯片已被读保护！"},
       GaugeColour::Red},
      {"blank: other failure",
       kMsp430,
       StartBlankCheck,
       Reply(0x93, {0x25, 0}),
       {"命令不正确或不认识!"},
       GaugeColour::Red},
      {"erase: data reply", kMsp430, StartErase, big, {"Chip has been erased!"}, GaugeColour::Blue},
      {"erase: failure",
       kMsp430,
       StartErase,
       Reply(0x93, {0x4A, 0}),
       {"芯片错误: 无响应!"},
       GaugeColour::Red},
      {"erase: bad check",
       kMsp430,
       StartErase,
       WithBadCheck(Reply(0x93, {6, 0})),
       {"数据包校验错误！"},
       GaugeColour::Red},
      {"erase: bad frame", kMsp430, StartErase, Bytes{0x93, 1, 2}, {"数据包错误！"}, GaugeColour::Red},
      {"fuse: blown",
       kMsp430,
       StartWriteLockBits,
       Reply(0x93, {0x65, 0}),
       {"Fuse has been Blown!"},
       GaugeColour::Blue},
      {"fuse: 0 is not blown",
       kMsp430,
       StartWriteLockBits,
       Reply(0x93, {0, 0}),
       {"操作成功！"},
       GaugeColour::Blue},
      {"fuse: 6 is not blown",
       kMsp430,
       StartWriteLockBits,
       Reply(0x93, {6, 0}),
       {"操作成功！"},
       GaugeColour::Red},
      {"fuse: not blown",
       kMsp430,
       StartWriteLockBits,
       Reply(0x93, {0x63, 0}),
       {"芯片FUSE未被吹断！"},
       GaugeColour::Red},
      {"nonmain: written",
       kMspm0,
       StartWriteNonmain,
       Reply(0x93, {6, 0}),
       {"NONMAIN Data programming Success!!"},
       GaugeColour::Blue},
      {"nonmain: locked",
       kMspm0,
       StartWriteNonmain,
       Reply(0x93, {0xC1, 0}),
       {"BSL Locked Error!"},
       GaugeColour::Red},
      {"dssm: done",
       kMspm0,
       StartDssmMassErase,
       Reply(0x93, {0, 0}),
       {"Command Executed Successfully!"},
       GaugeColour::Blue},
      {"dssm: refused",
       kMspm0,
       StartDssmFactoryReset,
       Reply(0x93, {0xC7, 0}),
       {"Factory reset disabled!"},
       GaugeColour::Red},
      {"info: failure",
       kMsp430,
       StartProgramInfo,
       Reply(0x93, {0x31, 0}),
       {"数据编程校验错误!"},
       GaugeColour::Red},
      {"bsl: failure",
       kMsp430,
       StartProgramBsl,
       Reply(0x9A, {0x2C, 0}),
       {"Flash Memory错误！"},
       GaugeColour::Red},
      {"program: failure",
       kMsp430,
       StartProgramMain,
       Reply(0x95, {0x55, 0}),
       {"地址空间超出芯片范围！"},
       GaugeColour::Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.chip);
    c.start(*ctx, 0);
    // Drains the start's packet so the final check sees only what the reply caused.
    SentPackets(0);
    // Before the reply only the start message is on the panel.
    ASSERT_EQ(ChannelLines(0).size(), 1u);
    Answer(0, c.reply);
    auto lines = ChannelLines(0);
    lines.erase(lines.begin());
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(Ch(0).Busy, 0);
    EXPECT_EQ(Ch(0).StepState, StepCode::Idle);
    EXPECT_EQ(GaugeOf(0).Colour, c.colour);
    // A single-step start never chains: after its reply nothing more is sent.
    EXPECT_TRUE(SentPackets(0).empty());
  }
}

TEST_F(EngineHandlersTest, RepliesWithoutARunningStepAreDropped) {
  Prepare(kMsp430);
  // A reply before any step is dropped, and so is one after the erase has timed out; neither posts
  // a line.
  AnswerStatus(0, 6);
  StartErase(*ctx, 0);
  Tick(1000);  // timed out
  ctx->panel.Clear();
  AnswerStatus(0, 6);
  EXPECT_TRUE(ctx->panel.Lines().empty());
  EXPECT_EQ(Ch(0).StepState, StepCode::Idle);
}

// A verify reply carrying the given 16-bit fields at packet bytes 10..15.
Bytes VerifyReply(uint16_t at10, uint16_t at12, uint16_t at14) {
  // Payload offset 2 lands at packet byte 10, so the payload begins eight bytes into the packet.
  Bytes payload(16, 0);
  PutLe16(payload, 2, at10);
  PutLe16(payload, 4, at12);
  PutLe16(payload, 6, at14);
  return Reply(0x93, payload);
}

TEST_F(EngineHandlersTest, VerifyComparesTheChecksInTheShapeOfFamilyAndInterface) {
  struct Case {
    const char* name;
    const char* chip;
    bool swdButton;  // MSPM0: the first interface button
    bool goodSum;
    bool goodCheck;
  };
  const std::vector<Case> cases = {
      {"msp430 match", kMsp430, true, true, true},
      {"msp430 check differs", kMsp430, true, true, false},
      {"msp430 sum differs", kMsp430, true, false, true},
      {"mspm0 first interface match", kMspm0, true, true, true},
      {"mspm0 first interface check differs", kMspm0, true, true, false},
      {"mspm0 other interface match", kMspm0, false, true, true},
      {"mspm0 other interface crc differs", kMspm0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseChip(c.chip);
    // The interface buttons are set before Prepare collects the settings, so the collected
    // settings see them.
    ctx->controls.RadioBtnJTAG.Checked = c.swdButton;
    ctx->controls.RadioBtnBSL.Checked = !c.swdButton;
    Prepare(c.chip);
    AppState& s = ctx->state;
    s.MainAcc16 = 0x1234;
    s.MainCrc16 = 0xABCD;
    s.ImageCrc32 = 0x89ABCDEF;
    const uint16_t sum = c.goodSum ? 0x1234 : 0x1235;
    const uint16_t check = c.goodCheck ? 0xABCD : 0xABCC;
    const uint32_t crc = c.goodSum ? 0x89ABCDEF : 0x89ABCDEE;
    Bytes reply;
    // The layout follows chip and interface: MSP430 puts the 16-bit sum at byte 10 and the check
    // at 12; MSPM0 with no low interface flag puts the sum at 10 and the check at 14, with 0x5555
    // at 12 that must not matter; any other MSPM0 interface carries the 32-bit CRC, high half at
    // 10, low half at 12.
    if (!s.IsMSPM0)
      reply = VerifyReply(sum, check, 0);
    else if ((s.IfaceFlags & 7) == 0)
      reply = VerifyReply(sum, 0x5555, check);
    else
      reply = VerifyReply(static_cast<uint16_t>(crc >> 16), static_cast<uint16_t>(crc), 0);
    StartVerify(*ctx, 0);
    Answer(0, reply);
    // A mismatch in any compared field gives the checksum error and a red gauge; the channel stops
    // being busy either way.
    const bool match = c.goodSum && c.goodCheck;
    EXPECT_EQ(LastLine(0), match ? "Main Flash Verification Success!" : "芯片校验和不正确！");
    EXPECT_EQ(GaugeOf(0).Colour, match ? GaugeColour::Blue : GaugeColour::Red);
    EXPECT_EQ(Ch(0).Busy, 0);
  }
}

TEST_F(EngineHandlersTest, ProgressReportsMoveTheGaugeAndCountFinishedRuns) {
  Prepare(kMsp430);
  Connect(2);
  using testing_support::ProgressReport;
  Answer(0, ProgressReport(0x10));
  // Report 0x10 sets a 100-step gauge at position 5.
  EXPECT_EQ(GaugeOf(0).Position, 5);
  EXPECT_EQ(GaugeOf(0).MaxValue, 100);
  // Progress 8 and total 64 give position 10 and maximum 64; the 72 taken from byte 7 is 8 + 64.
  Bytes main = ProgressReport(0x40);
  main[3] = 8;    // progress
  main[5] = 64;   // total
  main[7] -= 72;  // keeps the sum at 0
  Answer(0, main);
  EXPECT_EQ(GaugeOf(0).Position, 10);
  EXPECT_EQ(GaugeOf(0).MaxValue, 64);
  EXPECT_EQ(ChannelLines(0), (std::vector<std::string>{"Initial Programming Interface ...."}));  // not at 0

  Bytes badSum = ProgressReport(0xF0, {}, 6);
  badSum[7] ^= 1;
  // A report with one flipped bit in its sum is ignored, so no run is counted.
  Answer(0, badSum);
  EXPECT_EQ(ctx->state.TotalOk, 0);

  // Three finished-run reports: status 6 counts OK and 0x4A counts NG, both per channel and in the
  // panel totals, giving OK 2 and NG 1.
  Answer(0, ProgressReport(0xF0, {}, 6));
  Answer(1, ProgressReport(0xF0, {}, 6));
  Answer(1, ProgressReport(0xF0, {}, 0x4A));
  EXPECT_EQ(ctx->state.TotalOk, 2);
  EXPECT_EQ(ctx->state.TotalNg, 1);
  EXPECT_EQ(ChannelLines(0).back(), "OK=1, NG=0.");
  EXPECT_EQ(ctx->panel.Lines().back(), ">---------- Total OK Number is : 2, NG is 1 ----------");
  const auto c2 = ChannelLines(1);
  ASSERT_GE(c2.size(), 2u);
  EXPECT_EQ(c2[c2.size() - 2], "Progrmming Completed : Failed : Error=0x4A!");
  EXPECT_EQ(c2.back(), "OK=1, NG=1.");
  // A failed run turns the gauge red and fills it, yet the step state stays Idle.
  EXPECT_EQ(GaugeOf(1).Colour, GaugeColour::Red);
  EXPECT_EQ(GaugeOf(1).Position, GaugeOf(1).MaxValue);
  EXPECT_EQ(Ch(1).StepState, StepCode::Idle);  // a report is no answer to a step
}

}  // namespace
}  // namespace quorlin
