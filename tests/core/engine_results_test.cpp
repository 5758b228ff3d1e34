/*
 * Checks how a one-byte result code becomes text and channel state. ResultText picks its table by
 * chip family: in MSPM0 mode, codes from 0xC0 up that have no entry read as a command execute
 * error, and other codes with no entry fall back to a generic failure line. ReportResult then uses
 * that text, the language flag and the code to end a channel's step, colour its gauge and beep.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "link/channels.h"
#include "ops/result_texts.h"
#include "ops/step_starters.h"

namespace quorlin {
namespace {

TEST(ResultTextTest, TablesAndTheirDefaults) {
  struct Case {
    uint8_t code;
    bool mspm0;
    std::string text;
  };
  // The fallback text shows a zero, then the decimal code, then the hex code. 0xBA is 186 and
  // gives 0186/0xBA, and 0x07 gives 07.
  const std::vector<Case> cases = {
      {0x04, false, "芯片未擦除！"},
      {0xE0, false, "USB设备通讯错误！"},
      {0x07, false, "操作失败！错误代码: 07/0x07"},
      {0xBA, false, "操作失败！错误代码: 0186/0xBA"},
      {0x34, true, "芯片校验和不正确！"},  // below 0xC0 the device table answers
      {0x12, true, "操作失败！错误代码: 018/0x12"},
      {0xBA, true, "BSL Response - Detailed Error!"},
      {0xC3, true, "Incorrect password has been sent to unlock bootloader 3 times!"},
      {0xD5, true, "BSL ERROR - UNKNOW ERROR!"},
      {0xC0, true, "Command Execute Error : 0xC0."},
      {0xCC, true, "Command Execute Error : 0xCC."},
      {0xE0, true, "Command Execute Error : 0xE0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ResultText(c.code, c.mspm0), c.text);
  }
}

class ReportResultTest : public EngineFixture {
 protected:
  void SetUp() override {
    // Counts beeps instead of sounding them, so each case can check how many its result gave.
    ctx->beep = [this] { ++beeps; };
  }
  int beeps = 0;
};

TEST_F(ReportResultTest, SuccessBeepsAndOnlyZeroKeepsTheGaugeBlue) {
  struct Case {
    uint8_t code;
    GaugeColour colour;
    int beeps;
    std::string line;
  };
  // Code 6 still reports success and beeps, yet only code 0 keeps the gauge blue.
  const std::vector<Case> cases = {
      {0, GaugeColour::Blue, 1, "操作成功！"},
      {6, GaugeColour::Red, 1, "操作成功！"},
      {0x34, GaugeColour::Red, 0, "芯片校验和不正确！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Reset for each case, since the fixture and its counter live across the whole loop.
    beeps = 0;
    ArmChannel(*ctx, 9, 0, 64);
    // Set to a running step so the check below shows the report returning it to Idle.
    Ch(9).StepState = StepCode::Verify;
    ReportResult(*ctx, c.code, 9);
    EXPECT_EQ(Ch(9).Busy, 0);
    EXPECT_EQ(Ch(9).StepState, StepCode::Idle);
    EXPECT_EQ(GaugeOf(9).Colour, c.colour);
    EXPECT_EQ(GaugeOf(9).Position, 64);
    EXPECT_EQ(beeps, c.beeps);
    // Channel index 9 is labelled C10 in the panel line.
    EXPECT_EQ(ctx->panel.Lines().back(), "> 14:03:22 C10: " + c.line);
  }
}

TEST_F(ReportResultTest, TheTableFollowsTheChipFamilyAndTheLanguage) {
  // Both flags are read on each call, so changing them between reports switches table and language
  // at once.
  ctx->state.LangEnglish = 1;
  ctx->state.IsMSPM0 = 1;
  ReportResult(*ctx, 0xC4, 0);
  EXPECT_EQ(LastLine(0), "Unknown Command!");
  ctx->state.IsMSPM0 = 0;
  ReportResult(*ctx, 0x10, 0);
  EXPECT_EQ(LastLine(0), "Chip is read protected!");
  ReportResult(*ctx, 0x00, 0);
  EXPECT_EQ(LastLine(0), "Operation Success!");
  ctx->state.LangEnglish = 0;
  ReportResult(*ctx, 0x10, 0);
  EXPECT_EQ(LastLine(0), "芯片已被读保护！");
}

}  // namespace
}  // namespace quorlin
