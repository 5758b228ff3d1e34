#include <gtest/gtest.h>

#include <algorithm>

#include "engine_sim_fixture.h"
#include "image/checksums.h"
#include "image/nonmain.h"
#include "ops/collect_settings.h"
#include "ops/engine_commands.h"
#include "ops/serial_numbers.h"
#include "state/text_format.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

using Bytes = std::vector<uint8_t>;

class SerialNumbersTest : public EngineSimFixture {
 protected:
  // An MSP430F149x (main flash 0x1100..0xFFFF, information memory
  // 0x1000..0x10FF) with the test image on `programmers` programmers.
  void PrepareMsp430(int count) {
    ChooseChip("MSP430F149x");
    LoadFile("msp430_f1.hex");
    AttachProgrammers(count);
  }
  // Online serial numbers on, as the operator sets them on the page.
  void OnlineNumbers(const std::string& first, const std::string& step, const std::string& address) {
    Controls& c = ctx->controls;
    c.CheckBoxSN.Checked = true;
    c.ChkBoxPCSN.Checked = true;
    c.SNEdit.Text = first;
    c.GainEdit.Text = step;
    c.AddrEdit.Text = address;
  }
  // An automatic run on fresh chips of every attached programmer.
  void RunAuto() {
    for (auto& programmer : programmers)
      if (programmer) programmer->Chip().InsertBlank();
    AutoProg1Click(*ctx);
    Pump();
  }
  Bytes ChipBytes(int channel, uint32_t address, size_t count) const {
    const auto chip = programmers[channel]->Chip().Main();
    return {chip.begin() + address, chip.begin() + address + count};
  }
  uint32_t ChipNumber(int channel, uint32_t address) const { return GetLe32(ChipBytes(channel, address, 4), 0); }
  Bytes ImageBytes(uint32_t address, size_t count) const {
    const auto& main = ctx->images.MainImage;
    return {main.begin() + address, main.begin() + address + count};
  }
  // The lines that report a run's first number and the next one.
  std::vector<std::string> RunNumberLines() const {
    std::vector<std::string> found;
    for (const std::string& line : ctx->panel.Lines())
      for (const char* start : {"> 当前", "> 下一个", "> Current", "> Next"})
        if (line.starts_with(start)) found.push_back(line);
    return found;
  }
  bool ChannelSaid(int channel, const std::string& text) const {
    const auto lines = ChannelLines(channel);
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
};

TEST_F(SerialNumbersTest, EveryChipOfARunGetsItsOwnNumber) {
  struct Case {
    const char* name;
    const char* first;
    const char* high;
    bool eightBytes;
    bool reversed;
    uint32_t address;
    std::vector<Bytes> chips;
    const char* shown;  // the number of programmer 2
    const char* nextLow;
    const char* nextHigh;
  };
  const std::vector<Case> cases = {
      {"4 bytes",
       "0x12345678",
       "0",
       false,
       false,
       0xE000,
       {{0x78, 0x56, 0x34, 0x12}, {0x88, 0x56, 0x34, 0x12}, {0x98, 0x56, 0x34, 0x12}},
       "0x12345688 / 305419912",
       "0x123456A8",
       "0"},
      {"4 bytes, reversed, across a row",
       "0x12345678",
       "0",
       false,
       true,
       0xE00E,
       {{0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x88}, {0x12, 0x34, 0x56, 0x98}},
       "0x12345688 / 305419912",
       "0x123456A8",
       "0"},
      {"8 bytes, carried into the high half",
       "0xFFFFFFF0",
       "7",
       true,
       false,
       0xE000,
       {{0xF0, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0}, {0, 0, 0, 0, 8, 0, 0, 0}, {0x10, 0, 0, 0, 8, 0, 0, 0}},
       "0x0000000800000000 / 34359738368",
       "0x00000020",
       "0x00000008"},
      {"8 bytes, reversed",
       "0xFFFFFFF0",
       "7",
       true,
       true,
       0xE000,
       {{0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xF0}, {0, 0, 0, 8, 0, 0, 0, 0}, {0, 0, 0, 8, 0, 0, 0, 0x10}},
       "0x0000000800000000 / 34359738368",
       "0x00000020",
       "0x00000008"},
  };
  PrepareMsp430(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnlineNumbers(c.first, "0x10", Format("0x%X", c.address));
    ctx->controls.CheckBox8B.Checked = c.eightBytes;
    ctx->controls.SNEditH.Enabled = c.eightBytes;
    ctx->controls.SNEditH.Text = c.high;
    ctx->controls.ChkBoxOrder.Checked = c.reversed;
    const Bytes fileBytes = ImageBytes(c.address, c.chips[0].size());
    ctx->panel.Clear();
    RunAuto();
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(ChipBytes(k, c.address, c.chips[k].size()), c.chips[k]);
      // Each verify compares the chip with that channel's own checks.
      EXPECT_EQ(LastLine(k), "Programming Success!");
      EXPECT_EQ(ChannelLines(k).front().rfind("本芯片的序列号：", 0), 0u);
    }
    EXPECT_EQ(ChannelLines(1).front(), std::string("本芯片的序列号：") + c.shown);
    EXPECT_EQ(ctx->controls.SNEdit.Text, c.nextLow);
    EXPECT_EQ(ctx->controls.SNEditH.Text, c.nextHigh);
    // The shared image keeps the file's bytes: no channel's number is written there.
    EXPECT_EQ(ImageBytes(c.address, c.chips[0].size()), fileBytes);
  }
}

TEST_F(SerialNumbersTest, ARunTakesItsNumbersWhenItStartsAndTheNextRunTheFollowingOnes) {
  PrepareMsp430(2);
  OnlineNumbers("0x100", "3", "0xE000");
  RunAuto();
  EXPECT_EQ(ChipNumber(0, 0xE000), 0x100u);
  EXPECT_EQ(ChipNumber(1, 0xE000), 0x103u);
  EXPECT_EQ(ctx->controls.SNEdit.Text, "0x00000106");
  EXPECT_EQ(RunNumberLines(), (std::vector<std::string>{"> 当前已烧写的芯片的序列号为：0x0100 / 256. ",
                                                          "> 下一个要烧写芯片的序列号为：0x0106 / 262. "}));
  const auto lines = ctx->panel.Lines();
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("同一个序列号") != l.npos; }));

  // A failed chip keeps the number it took: it is not given again.
  programmers[0]->FailStep(sim::SimStep::Verify, 0x34);
  RunAuto();
  EXPECT_EQ(LastLine(0), "芯片校验和不正确！");
  EXPECT_EQ(ChipNumber(1, 0xE000), 0x109u);
  EXPECT_EQ(ctx->controls.SNEdit.Text, "0x0000010C");
  programmers[0]->SetFaults({});

  // A number the operator types is the next one used, in the radix he shows.
  ctx->controls.SNEdit.Text = "0x500";
  ctx->controls.ChkBoxSNDP.Checked = true;
  ctx->state.LangEnglish = 1;
  RunAuto();
  EXPECT_EQ(ChipNumber(0, 0xE000), 0x500u);
  EXPECT_EQ(ChipNumber(1, 0xE000), 0x503u);
  EXPECT_TRUE(ChannelSaid(0, "Chip S/N: 0x00000500 / 1280"));
  EXPECT_EQ(ctx->controls.SNEdit.Text, "1286");
  EXPECT_EQ(RunNumberLines().back(), "> Next Chip S/N: 0x0506 / 1286. ");
}

TEST_F(SerialNumbersTest, ARunStartedWhileAnotherRunsTakesTheNextNumbers) {
  PrepareMsp430(2);
  OnlineNumbers("0x100", "1", "0xE000");
  Ch(1).Connected = 0;
  AutoProg1Click(*ctx);  // programmer 1 alone, still erasing
  const auto firstRun = ctx->images.MainImage;
  Ch(1).Connected = 1;
  AutoProg1Click(*ctx);  // Space again: only the idle programmer 2 starts
  EXPECT_EQ(ctx->images.MainImage, firstRun);
  Pump();
  EXPECT_EQ(ChipNumber(0, 0xE000), 0x100u);
  EXPECT_EQ(ChipNumber(1, 0xE000), 0x101u);
  EXPECT_EQ(LastLine(0), "Programming Success!");
  EXPECT_EQ(LastLine(1), "Programming Success!");
  EXPECT_EQ(ctx->controls.SNEdit.Text, "0x00000102");

  // The numbers belong to the automatic run: a single verify afterwards
  // compares with the shared image, which the chips no longer match.
  SpdBtnVerifyClick(*ctx);
  Pump();
  EXPECT_EQ(LastLine(0), "芯片校验和不正确！");
}

TEST_F(SerialNumbersTest, NumbersInTheInformationMemoryAndInNonmainGoToEachChannelsOwnCopy) {
  PrepareMsp430(2);
  ctx->controls.ChkBoxEnPrtInfoEP.Checked = true;  // program the information memory
  OnlineNumbers("0x01020304", "1", "0x1000");
  RunAuto();
  EXPECT_EQ(ChipBytes(0, 0x1000, 4), (Bytes{4, 3, 2, 1}));
  EXPECT_EQ(ChipBytes(1, 0x1000, 4), (Bytes{5, 3, 2, 1}));
  EXPECT_EQ(LastLine(1), "Programming Success!");

  ChooseChip("MSPM0G3507xx");
  LoadFile("mspm0.txt");
  AttachProgrammers(2);
  ctx->controls.CheckBoxFuse.Checked = false;
  ctx->controls.ChkBoxEnInfoEP.Checked = true;  // write the NONMAIN
  // Inside the boot configuration, whose CRC each chip's copy must keep valid.
  OnlineNumbers("0xCAFEF00D", "1", Format("0x%X", ctx->state.InfoFlashStart + 0x40));
  ASSERT_TRUE(CollectSettings(*ctx));  // its read-protection request is written into the shared NONMAIN
  const auto shared = ctx->images.NonmainImage;
  RunAuto();
  EXPECT_EQ(ctx->images.NonmainImage, shared);
  const uint32_t crcField = BcrCrcFieldOffset(ctx->state);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const auto nonmain = programmers[k]->Chip().Nonmain();
    EXPECT_EQ(GetLe32(nonmain, 0x40), 0xCAFEF00Du + static_cast<uint32_t>(k));
    EXPECT_EQ(GetLe32(nonmain, crcField), Crc32Ti(nonmain, 0, crcField - 1));
    EXPECT_EQ(LastLine(k), "Auto-Program Success!");
  }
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

}  // namespace
}  // namespace quorlin
