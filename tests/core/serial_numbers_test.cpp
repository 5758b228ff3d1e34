#include <gtest/gtest.h>

#include "engine_sim_fixture.h"
#include "ops/engine_commands.h"
#include "ops/serial_numbers.h"
#include "state/text_format.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

class SerialNumbersTest : public EngineSimFixture {
 protected:
  std::vector<uint8_t> ImageBytes(uint32_t address, size_t count) const {
    const auto& main = ctx->images.MainImage;
    return {main.begin() + address, main.begin() + address + count};
  }
  // The panel lines without a time stamp that InsertSerialNumber wrote.
  std::vector<std::string> SerialLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : ctx->panel.Lines())
      if (line.find("S/N") != std::string::npos || line.find("序列号") != std::string::npos)
        lines.push_back(line);
    return lines;
  }
};

TEST_F(SerialNumbersTest, InsertionInBothByteOrders) {
  struct Case {
    const char* name;
    uint32_t low;
    uint32_t high;
    bool eightBytes;
    bool reversed;
    uint32_t address;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"4 bytes, normal", 0x12345678, 0, false, false, 0xE000, {0x78, 0x56, 0x34, 0x12}},
      {"4 bytes, reversed", 0x12345678, 0, false, true, 0xE000, {0x12, 0x34, 0x56, 0x78}},
      {"8 bytes, normal", 2, 1, true, false, 0xE000, {2, 0, 0, 0, 1, 0, 0, 0}},
      {"8 bytes, reversed", 2, 1, true, true, 0xE000, {0, 0, 0, 1, 0, 0, 0, 2}},
      {"across a row", 0xA1B2C3D4, 0, false, false, 0xE00F, {0xD4, 0xC3, 0xB2, 0xA1}},
  };
  ChooseChip("MSP430F149x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState& s = ctx->state;
    s.SnLow = c.low;
    s.SnHigh = c.high;
    s.SnAddress = c.address;
    ctx->controls.CheckBox8B.Checked = c.eightBytes;
    ctx->controls.ChkBoxOrder.Checked = c.reversed;
    InsertSerialNumber(*ctx);
    EXPECT_EQ(ImageBytes(c.address, c.bytes.size()), c.bytes);
    EXPECT_EQ(ctx->controls.SNEdit.Text, Format("0x%08X", c.low));
    // The checks that travel with every packet describe the image with the number.
    const std::span<const uint8_t> main(ctx->images.MainImage);
    EXPECT_EQ(s.MainCrc16, Crc16(main, s.MainFlashStart, s.MainFlashEnd));
    EXPECT_EQ(s.MainAcc16, static_cast<uint16_t>(AccSum(main, s.MainFlashStart, s.MainFlashEnd)));
  }
}

TEST_F(SerialNumbersTest, LinesForTheCurrentAndTheNextNumber) {
  ChooseChip("MSP430F149x");
  ctx->state.SnLow = 0xFFFFFFFF;
  ctx->state.SnAddress = 0xE000;
  InsertSerialNumber(*ctx);
  const auto& lines = ctx->panel.Lines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 7, lines.end()),
            (std::vector<std::string>{"", Format("> 主 Flash AccChkSum  = 0x%08X", ctx->state.MainAcc16), " ",
                                      "> 当前已烧写的芯片的序列号为：0xFFFFFFFF / -1. ", " ",
                                      "> 下一个要烧写芯片的序列号为：0x0000 / 0. ", " "}));
  ctx->state.LangEnglish = 1;
  ctx->state.SnLow = 0x10;
  InsertSerialNumber(*ctx);
  EXPECT_EQ(lines[lines.size() - 4], "> Current CBurned Chip S/N: 0x0010 / 16. ");
}

TEST_F(SerialNumbersTest, ANumberInTheInformationMemoryRefreshesItsChecks) {
  ChooseChip("MSP430F149x");
  ctx->state.SnLow = 0x01020304;
  ctx->state.SnAddress = 0x1000;
  const uint16_t mainCheck = ctx->state.MainCrc16;
  InsertSerialNumber(*ctx);
  EXPECT_EQ(ImageBytes(0x1000, 4), (std::vector<uint8_t>{4, 3, 2, 1}));
  EXPECT_EQ(ctx->state.MainCrc16, mainCheck);
  EXPECT_EQ(ctx->state.InfoCrc16, Crc16(ctx->images.MainImage, 0x1000, 0x10FF));
}

TEST_F(SerialNumbersTest, AnMspm0NumberInNonmainLandsInTheNonmainImage) {
  ChooseChip("MSPM0G3507xx");
  const std::vector<uint8_t> mainStart = ImageBytes(0, 8);
  ctx->state.SnLow = 0xCAFEF00D;
  ctx->state.SnAddress = ctx->state.InfoFlashStart + 0x40;
  InsertSerialNumber(*ctx);
  const auto& nonmain = ctx->images.NonmainImage;
  EXPECT_EQ(std::vector<uint8_t>(nonmain.begin() + 0x40, nonmain.begin() + 0x44),
            (std::vector<uint8_t>{0x0D, 0xF0, 0xFE, 0xCA}));
  EXPECT_EQ(ImageBytes(0, 8), mainStart);  // not wrapped into main flash
}

TEST_F(SerialNumbersTest, DisplayRadixAndEnablingRules) {
  Controls& c = ctx->controls;
  c.SNEdit.Text = "0x00000010";
  c.SNEditH.Text = "4294967296";  // low 32 bits of a 64-bit number
  c.ChkBoxSNDP.Checked = true;
  ChkBoxSNDPClick(*ctx);
  EXPECT_EQ(c.SNEdit.Text, "16");
  EXPECT_EQ(c.SNEditH.Text, "0");
  c.ChkBoxSNDP.Checked = false;
  ChkBoxSNDPClick(*ctx);
  EXPECT_EQ(c.SNEdit.Text, "0x00000010");

  c.CheckBoxSN.Checked = true;
  CheckBoxSNClick(*ctx);
  EXPECT_TRUE(c.AddrEdit.Enabled && c.GainEdit.Enabled && c.SNEdit.Enabled && c.ChkBoxPCSN.Enabled &&
              c.ChkBoxSNDP.Enabled && c.CheckBox8B.Enabled && c.ChkBoxOrder.Enabled);
  EXPECT_FALSE(c.SNEditH.Enabled);
  c.CheckBoxSN.Checked = false;
  CheckBoxSNClick(*ctx);
  EXPECT_FALSE(c.SNEdit.Enabled || c.CheckBox8B.Enabled);
  c.CheckBox8B.Checked = true;
  CheckBox8BClick(*ctx);
  EXPECT_TRUE(c.SNEditH.Enabled);
}

TEST_F(SerialNumbersTest, EachGoodAutomaticRunMovesTheNumberOn) {
  ChooseChip("MSP430F149x");
  LoadFile("msp430_f1.hex");
  AttachProgrammers(2);
  Controls& c = ctx->controls;
  c.CheckBoxSN.Checked = true;
  c.ChkBoxPCSN.Checked = true;
  c.SNEdit.Text = "0x00000100";
  c.GainEdit.Text = "0x10";
  c.AddrEdit.Text = "0xE000";
  auto chipNumber = [&](int k) {
    const auto chip = programmers[k]->Chip().Main();
    return static_cast<uint32_t>(chip[0xE000] | chip[0xE001] << 8 | chip[0xE002] << 16 | chip[0xE003] << 24);
  };
  auto runAuto = [&] {
    for (int k = 0; k < 2; ++k) programmers[k]->Chip().InsertBlank();
    AutoProg1Click(*ctx);
    Pump();
  };

  runAuto();
  EXPECT_EQ(chipNumber(0), 0x100u);
  EXPECT_EQ(chipNumber(1), 0x100u);
  EXPECT_EQ(LastLine(0), "Programming Success!");
  const auto lines = ctx->panel.Lines();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) {
                           return l.find("本次联机烧写的2个编程器写入同一个序列号") != l.npos;
                         }),
            lines.end());

  runAuto();
  EXPECT_EQ(chipNumber(0), 0x110u);
  EXPECT_EQ(c.SNEdit.Text, "0x00000110");

  // A run that failed everywhere keeps its number for the next one.
  programmers[0]->FailStep(sim::SimStep::Verify, 0x34);
  programmers[1]->FailStep(sim::SimStep::Verify, 0x34);
  runAuto();
  EXPECT_EQ(chipNumber(0), 0x120u);
  EXPECT_EQ(LastLine(0), "芯片校验和不正确！");
  programmers[0]->SetFaults({});
  programmers[1]->SetFaults({});
  runAuto();
  EXPECT_EQ(chipNumber(1), 0x120u);
}

TEST_F(SerialNumbersTest, AnEightByteNumberCarriesIntoItsHighHalf) {
  ChooseChip("MSP430F149x");
  LoadFile("msp430_f1.hex");
  AttachProgrammers(1);
  Controls& c = ctx->controls;
  c.CheckBoxSN.Checked = true;
  c.ChkBoxPCSN.Checked = true;
  c.CheckBox8B.Checked = true;
  c.SNEdit.Text = "0xFFFFFFFF";
  c.SNEditH.Text = "0x00000007";
  c.GainEdit.Text = "2";
  c.AddrEdit.Text = "0xE000";
  AutoProg1Click(*ctx);
  Pump();
  programmers[0]->Chip().InsertBlank();
  AutoProg1Click(*ctx);
  Pump();
  EXPECT_EQ(ctx->state.SnLow, 1u);
  EXPECT_EQ(ctx->state.SnHigh, 8u);
  EXPECT_EQ(c.SNEditH.Text, "0x00000008");
  const auto chip = programmers[0]->Chip().Main();
  EXPECT_EQ(std::vector<uint8_t>(chip.begin() + 0xE000, chip.begin() + 0xE008),
            (std::vector<uint8_t>{1, 0, 0, 0, 8, 0, 0, 0}));
}

}  // namespace
}  // namespace quorlin
