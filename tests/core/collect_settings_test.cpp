/*
 * Tests CollectSettings, which reads the window's controls into the AppState fields and image
 * bytes that later operations use, and ParseInteger32, which turns text into an optional 32-bit
 * value. The fixture starts from a chosen MSP430 with 60 KB of main flash and information flash at
 * 0x1000-0x10FF; ChooseMspm0 switches that state to an MSPM0 and lets NonmainDefaults fill its
 * NONMAIN image. Tests that need a clean start build a fresh TestContext for each case. The others
 * call CollectSettings again and again on the fixture's context, so each call must overwrite what
 * the previous one wrote. A refused setting shows up as a false return and a single error box in
 * the test prompter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "image/nonmain.h"
#include "ops/collect_settings.h"
#include "state/integer_text.h"
#include "test_context.h"

namespace quorlin {
namespace {

// A leading sign or space is accepted but a trailing space is not. Negative decimals down to
// -2147483648 wrap to their two's-complement bits, so -1 gives 0xFFFFFFFF. Anything that does not
// fit 32 bits, including -2147483649 and 0x100000000, gives no value, as do a lone prefix or sign,
// a fraction and non-digit characters.
TEST(ParseInteger32, DecimalOrHexadecimalAfter0x) {
  struct Case {
    const char* text;
    std::optional<uint32_t> value;
  };
  const std::vector<Case> cases = {
      {"0x01", 1u},
      {"0x0000000", 0u},
      {"255", 255u},
      {"0XaB", 0xABu},
      {" 12", 12u},
      {"+7", 7u},
      {"0xFFFFFFFF", 0xFFFFFFFFu},
      {"4294967295", 0xFFFFFFFFu},  // what the decimal display writes for 0xFFFFFFFF
      {"-1", 0xFFFFFFFFu},
      {"-2147483648", 0x80000000u},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"-", std::nullopt},
      {"12 ", std::nullopt},
      {"abc", std::nullopt},
      {"0xG1", std::nullopt},
      {"1.5", std::nullopt},
      {"$10", std::nullopt},
      {"4294967296", std::nullopt},
      {"0x100000000", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  // The text is streamed between quotes so that a failure shows leading and trailing spaces.
  for (const auto& c : cases) EXPECT_EQ(ParseInteger32(c.text), c.value) << '"' << c.text << '"';
}

class CollectSettingsTest : public ::testing::Test {
 protected:
  // These are the fields CollectSettings reads back from the chosen chip, such as the information
  // flash range and the starting erase control word 0xA504.
  CollectSettingsTest() {
    AppState& s = ctx.state;
    s.ChipChosen = 1;
    s.FlashSizeKB = 60;
    s.InfoSegCount = 2;
    s.InfoFlashStart = 0x1000;
    s.InfoFlashEnd = 0x10FF;
    s.FamilyCode = 0x30;
    s.EraseCtlWord = 0xA504;
  }

  // Overwrites the MSP430 fields with those of an MSPM0G3507 and clears EraseCtlWord.
  // NonmainDefaults must run after ChipName is set, because it is given that name.
  void ChooseMspm0() {
    AppState& s = ctx.state;
    s.IsMSPM0 = 1;
    s.UsesFlashDriver = 1;
    s.ChipName = "MSPM0G3507";
    s.FamilyCode = 0xE2;
    s.InfoSegCount = 4;
    s.InfoFlashStart = 0x41C00000;
    s.InfoFlashEnd = 0x41C001FF;
    s.EraseCtlWord = 0;
    NonmainDefaults(ctx.images, s.ChipName);
    ctx.controls.RadioGrpVolt.Visible = true;
  }

  // t is declared before the references, so it is constructed before they bind to its context;
  // ctx, c and s are only shorthands into it.
  testing::TestContext t;
  Context& ctx = t.ctx;
  Controls& c = ctx.controls;
  AppState& s = ctx.state;
};

// With untouched controls on an MSP430, the delays come from the spin edits' starting values, the
// count limit is off and held as -1, and the serial number defaults to 4 bytes with step 1. No box
// is shown.
TEST_F(CollectSettingsTest, StartUpControlsOnAnMsp430) {
  ASSERT_TRUE(CollectSettings(ctx));
  EXPECT_EQ(s.FlashSizeSnapshot, 60);
  EXPECT_EQ(s.OpFlashSizeKB, 60);
  EXPECT_EQ(s.ChipInDelay, 17);  // 510 / 30
  EXPECT_EQ(s.ChipOutDelay, 17);
  EXPECT_EQ(s.AutoDetect, 0);
  EXPECT_EQ(s.IfaceFlags, 0);
  EXPECT_EQ(s.FuseMode, 0);
  EXPECT_EQ(s.ProgInfoStep, 0);
  EXPECT_EQ(s.EraseAreas, 0);
  EXPECT_EQ(s.EraseCtlWord, 0xA504);
  EXPECT_EQ(s.PowerOnDelay, 10);
  EXPECT_EQ(s.PowerOffDelay, 10);
  EXPECT_EQ(s.TckSpeed, 0);
  EXPECT_EQ(s.SbwDelay, 1);
  EXPECT_EQ(s.CountLimitOn, 0);
  EXPECT_EQ(s.CountLimit, -1);
  EXPECT_EQ(s.SnMode, 0);
  EXPECT_EQ(s.SnLength, 4);
  EXPECT_EQ(s.SnStep, 1);
  EXPECT_EQ(s.SnLow, 0u);
  EXPECT_EQ(s.SnHigh, 0u);
  EXPECT_EQ(s.SnAddress, 0u);
  EXPECT_EQ(s.OptFlags, 0);
  EXPECT_TRUE(t.prompter.Boxes().empty());
}

// Each row gets a fresh context so that one row's ticks cannot leak into the next. Read off the
// rows, SBW gives 0x03 and BSL gives 0x05; writing only the BSL adds 0x08 and the reversed serial
// order adds 0x10. On an MSPM0 the JTAG rows carry 0x20, and 1.8 V adds 0x80, which an MSP430
// ignores.
TEST_F(CollectSettingsTest, InterfaceFlags) {
  struct Case {
    std::string name;
    bool mspm0, jtag, sbw, bsl, bslOnly, lowVoltage, reversed;
    uint8_t flags;
  };
  const std::vector<Case> cases = {
      {"SBW, only write BSL", false, false, true, false, true, false, false, 0x0B},
      {"BSL", false, false, false, true, false, false, false, 0x05},
      {"JTAG wins over SBW", false, true, true, false, false, false, false, 0x00},
      {"nothing selected", false, false, false, false, false, false, false, 0x00},
      {"1.8 V ignored on an MSP430", false, true, false, false, false, true, false, 0x00},
      {"reversed serial number", false, false, true, false, false, false, true, 0x13},
      {"MSPM0 JTAG at 1.8 V", true, true, false, false, false, true, false, 0xA0},
      {"MSPM0 SBW at 3.3 V", true, false, true, false, false, false, false, 0x03},
      {"MSPM0 JTAG, reversed", true, true, false, false, false, false, true, 0x30},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    testing::TestContext fresh;
    Context& x = fresh.ctx;
    x.state.InfoSegCount = 2;
    // An MSPM0 row needs its information flash range and NONMAIN defaults in place, as ChooseMspm0
    // sets them, before collecting.
    if (k.mspm0) {
      x.state.IsMSPM0 = 1;
      x.state.ChipName = "MSPM0L1306";
      x.state.InfoSegCount = 4;
      x.state.InfoFlashStart = 0x41C00000;
      x.state.InfoFlashEnd = 0x41C001FF;
      NonmainDefaults(x.images, x.state.ChipName);
    }
    x.controls.RadioBtnJTAG.Checked = k.jtag;
    x.controls.RadioButtonSBW.Checked = k.sbw;
    x.controls.RadioBtnBSL.Checked = k.bsl;
    x.controls.ChkBoxBSLWO.Checked = k.bslOnly;
    x.controls.RadioGrpVolt.ItemIndex = k.lowVoltage ? 1 : 0;
    x.controls.ChkBoxOrder.Checked = k.reversed;
    ASSERT_TRUE(CollectSettings(x));
    EXPECT_EQ(x.state.IfaceFlags, k.flags);
  }
}

// The fixture's context is reused across rows, so each row also shows CollectSettings overwriting
// every delay. Chip in and out delays are the spin value divided by 30 with the fraction dropped
// (2000 gives 66, 329 gives 10), and power delays are divided by 10 (15 gives 1, 2000 gives 200).
// SpinEditSDIO 150 gives 2 and 10000 gives 199. In the last row, 9000, 0, 0 and 5000 give what
// 1500, 300, 10 and 2000 give.
TEST_F(CollectSettingsTest, SpinEditsAndSpeedBecomeDeviceUnits) {
  struct Case {
    int in, out, powerOn, powerOff, sdio, speedItem;
    uint8_t chipIn, chipOut, delayOn, delayOff;
    uint16_t sbw, tck;
  };
  const std::vector<Case> cases = {
      {510, 510, 100, 100, 100, 0, 17, 17, 10, 10, 1, 0},
      {300, 2000, 15, 2000, 10000, 4, 10, 66, 1, 200, 199, 8},
      {1500, 329, 10, 19, 150, 1, 50, 10, 1, 1, 2, 1},
      {1500, 300, 10, 10, 100, 8, 50, 10, 1, 1, 1, 128},
      {9000, 0, 0, 5000, 50, 2, 50, 10, 1, 200, 1, 2},  // a spin edit holds only values in its range
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.in);
    c.SpinEditIn.Value = k.in;
    c.SpinEditOut.Value = k.out;
    c.SpinEditPowOn.Value = k.powerOn;
    c.SpinEditPowDw.Value = k.powerOff;
    c.SpinEditSDIO.Value = k.sdio;
    c.ComBoxSpdCLK.ItemIndex = k.speedItem;
    ASSERT_TRUE(CollectSettings(ctx));
    EXPECT_EQ(s.ChipInDelay, k.chipIn);
    EXPECT_EQ(s.ChipOutDelay, k.chipOut);
    EXPECT_EQ(s.PowerOnDelay, k.delayOn);
    EXPECT_EQ(s.PowerOffDelay, k.delayOff);
    EXPECT_EQ(s.SbwDelay, k.sbw);
    EXPECT_EQ(s.TckSpeed, k.tck);
  }
  // Item 0 gives 0 and item n gives 1 << (n - 1), so item 4 gives 8 and item 8 gives 128.
  for (int item = 0; item < 9; ++item) {
    c.ComBoxSpdCLK.ItemIndex = item;
    ASSERT_TRUE(CollectSettings(ctx));
    EXPECT_EQ(s.TckSpeed, item == 0 ? 0 : 1 << (item - 1));
  }
}

// Ticking the count limit stores 0x0F and the spin value; unticking it stores -1 even though the
// spin still holds 5000. The erase-block box owns only bit 0x80 of OptFlags: with the box
// unticked, a preset 0x41 comes through unchanged.
TEST_F(CollectSettingsTest, CountLimitAndDetection) {
  c.CheckBoxCtrl.Checked = true;
  c.SpinEditNum.Value = 5000;
  c.CheckBoxAut.Checked = true;
  c.ChkBoxBlkEr.Checked = true;
  ASSERT_TRUE(CollectSettings(ctx));
  EXPECT_EQ(s.CountLimitOn, 0x0F);
  EXPECT_EQ(s.CountLimit, 5000);
  EXPECT_EQ(s.AutoDetect, 0x0F);
  EXPECT_EQ(s.OptFlags, 0x80);

  c.CheckBoxCtrl.Checked = false;
  c.ChkBoxBlkEr.Checked = false;
  s.OptFlags = 0x41;
  ASSERT_TRUE(CollectSettings(ctx));
  EXPECT_EQ(s.CountLimitOn, 0);
  EXPECT_EQ(s.CountLimit, -1);
  EXPECT_EQ(s.OptFlags, 0x41);
}

// Each text is read as hexadecimal after 0x or as decimal, so the decimal 4294967295 gives
// 0xFFFFFFFF. The 8-byte box sets SnLength to 8 without changing SnMode, which the serial box
// alone sets to 3.
TEST_F(CollectSettingsTest, SerialNumberTexts) {
  c.CheckBoxSN.Checked = true;
  c.CheckBox8B.Checked = true;
  c.GainEdit.Text = "0xFFFF";
  c.SNEdit.Text = "4294967295";
  c.SNEditH.Text = "0x0000ABCD";
  c.AddrEdit.Text = "0xF000";
  ASSERT_TRUE(CollectSettings(ctx));
  EXPECT_EQ(s.SnMode, 3);
  EXPECT_EQ(s.SnLength, 8);
  EXPECT_EQ(s.SnStep, 0xFFFF);
  EXPECT_EQ(s.SnLow, 0xFFFFFFFFu);
  EXPECT_EQ(s.SnHigh, 0xABCDu);
  EXPECT_EQ(s.SnAddress, 0xF000u);
}

// Each row sets one edit, through a pointer to its Controls member, to text that is not a 32-bit
// integer, in a fresh context. CollectSettings must return false after a single error box that
// quotes the text. Bit 0x80 staying clear shows that collecting stopped before the erase-block box
// was read.
TEST_F(CollectSettingsTest, TextThatIsNotAnIntegerAbortsWithTheConversionError) {
  struct Case {
    Edit Controls::*edit;
    const char* text;
  };
  const std::vector<Case> cases = {{&Controls::GainEdit, "0x1G"},
                                   {&Controls::SNEdit, "12 34"},
                                   {&Controls::SNEditH, ""},
                                   {&Controls::AddrEdit, "0x100000000"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    testing::TestContext fresh;
    Context& x = fresh.ctx;
    x.controls.*k.edit = Edit{k.text};
    x.controls.ChkBoxBlkEr.Checked = true;  // collected after the texts
    EXPECT_FALSE(CollectSettings(x));
    ASSERT_EQ(fresh.prompter.Boxes().size(), 1u);
    EXPECT_EQ(fresh.prompter.Boxes()[0].Kind, BoxKind::Error);
    EXPECT_EQ(fresh.prompter.Boxes()[0].Text, "'" + std::string(k.text) + "' is not a valid integer value.");
    EXPECT_EQ(x.state.OptFlags & 0x80, 0);
  }
}

// A step of 0 would give every chip the same number, and a step that does not
// fit 16 bits another step than the one typed.
TEST_F(CollectSettingsTest, AStepOutsideOneTo65535IsRefusedWhileSerialNumbersAreOn) {
  // A fresh context leaves LangEnglish unset, so the refusal comes in the Chinese text and quotes
  // the step as typed.
  for (const char* step : {"0", "0x10000", "-1", "65536"}) {
    SCOPED_TRACE(step);
    testing::TestContext fresh;
    Context& x = fresh.ctx;
    x.controls.CheckBoxSN.Checked = true;
    x.controls.GainEdit.Text = step;
    EXPECT_FALSE(CollectSettings(x));
    ASSERT_EQ(fresh.prompter.Boxes().size(), 1u);
    EXPECT_EQ(fresh.prompter.Boxes()[0].Kind, BoxKind::Error);
    EXPECT_EQ(fresh.prompter.Boxes()[0].Text, "序列号增量必须是1到65535之间的整数：\"" + std::string(step) + "\"");
  }
  // Off, the step is never used: an old project's 0 does not stop other commands.
  c.CheckBoxSN.Checked = false;
  c.GainEdit.Text = "0";
  EXPECT_TRUE(CollectSettings(ctx));
}

// The information erase box is unticked before each row, so any tick can only come from
// CollectSettings. An address from InfoFlashStart up to, but not including, InfoFlashEnd adds 0x04
// to SnMode, ticks the box, sets EraseAreas to 0x0F and adds 0x02 to EraseCtlWord, turning 0xA504
// into 0xA506. With serial numbers off, the address changes nothing.
TEST_F(CollectSettingsTest, SerialNumberInsideInformationFlash) {
  struct Case {
    bool serialOn;
    const char* address;
    uint8_t snMode;
    bool infoTicked;
  };
  const std::vector<Case> cases = {
      {true, "0x1000", 0x07, true},   // InfoFlashStart
      {true, "0x10FE", 0x07, true},   //
      {true, "0x10FF", 0x03, false},  // InfoFlashEnd is outside
      {true, "0x0FFF", 0x03, false},  //
      {false, "0x1000", 0x00, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.address);
    c.ChkBoxEnInfoEP.Checked = false;
    c.CheckBoxSN.Checked = k.serialOn;
    c.AddrEdit.Text = k.address;
    ASSERT_TRUE(CollectSettings(ctx));
    EXPECT_EQ(s.SnMode, k.snMode);
    EXPECT_EQ(c.ChkBoxEnInfoEP.Checked, k.infoTicked);
    EXPECT_EQ(s.EraseAreas, k.infoTicked ? 0x0F : 0);
    EXPECT_EQ(s.EraseCtlWord, k.infoTicked ? 0xA506 : 0xA504);
  }
}

// The protected-information box sets FamilyFlags bits 0x0C, and unticking it clears just those
// bits, so 0xFC goes back to 0xF0. The information box gives EraseAreas 0x0F, EraseCtlWord bit
// 0x02 and ProgInfoStep 1. The BSL box gives EraseAreas 0x30.
TEST_F(CollectSettingsTest, Msp430EraseAndInformationFlash) {
  s.FamilyFlags = 0xF0;
  c.ChkBoxEnPrtInfoEP.Checked = true;
  c.ChkBoxEnInfoEP.Checked = true;
  c.CheckBoxBSL.Checked = true;
  ASSERT_TRUE(CollectSettings(ctx));
  EXPECT_EQ(s.FamilyFlags, 0xFC);
  EXPECT_EQ(s.ProgInfoStep, 1);
  EXPECT_EQ(s.EraseAreas, 0x3F);
  EXPECT_EQ(s.EraseCtlWord, 0xA506);

  // Erased information memory is programmed again; its protected segment stays out.
  c.ChkBoxEnPrtInfoEP.Checked = false;
  ASSERT_TRUE(CollectSettings(ctx));
  EXPECT_EQ(s.FamilyFlags, 0xF0);
  EXPECT_EQ(s.ProgInfoStep, 1);
  c.ChkBoxEnInfoEP.Checked = false;
  ASSERT_TRUE(CollectSettings(ctx));
  EXPECT_EQ(s.ProgInfoStep, 0);
  EXPECT_EQ(s.EraseAreas, 0x30);
  c.ChkBoxEnInfoEP.Checked = true;

  // With InfoSegCount 0, CollectSettings unticks the information box itself, so its erase area,
  // its program step and EraseCtlWord bit 0x02 drop out. The unticked protected box again clears
  // only bits 0x0C, turning 0xFF into 0xF3.
  s.InfoSegCount = 0;  // a chip without information flash
  s.FamilyFlags = 0xFF;
  ASSERT_TRUE(CollectSettings(ctx));
  EXPECT_FALSE(c.ChkBoxEnInfoEP.Checked);
  EXPECT_EQ(s.ProgInfoStep, 0);
  EXPECT_EQ(s.FamilyFlags, 0xF3);
  EXPECT_EQ(s.EraseAreas, 0x30);
  EXPECT_EQ(s.EraseCtlWord, 0xA504);
}

// The fuse box sets FuseMode 0x0F for family 0x30. For family 0xA0 it leaves FuseMode at 0 and
// writes the key byte 0x55 to 0xFF80-0xFF83 instead. The trace number family * 2 + ticked tells
// the rows apart.
TEST_F(CollectSettingsTest, Msp430Fuse) {
  struct Case {
    bool ticked;
    uint8_t family;
    uint8_t fuseMode;
    uint8_t keyByte;
  };
  const std::vector<Case> cases = {{false, 0xA0, 0, 0xFF}, {true, 0x30, 0x0F, 0xFF}, {true, 0xA0, 0, 0x55}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.family * 2 + k.ticked);
    testing::TestContext fresh;
    Context& x = fresh.ctx;
    x.state.InfoSegCount = 2;
    x.state.MainFlashStart = 0x8000;
    x.state.MainFlashEnd = 0xFFFF;
    x.state.FamilyCode = k.family;
    x.controls.CheckBoxFuse.Checked = k.ticked;
    ASSERT_TRUE(CollectSettings(x));
    EXPECT_EQ(x.state.FuseMode, k.fuseMode);
    for (uint32_t a = 0xFF80; a <= 0xFF83; ++a) EXPECT_EQ(x.images.MainImage[a], k.keyByte);
    // The key bytes enter the main-flash checks at once.
    EXPECT_EQ(x.state.ImageAcc32, k.keyByte == 0x55 ? 0x8000u * 0xFF - 4 * (0xFF - 0x55) : 0u);
  }
}

// On an MSPM0 the fuse box leaves FuseMode at 0 and writes 0xFF, 0xFF over NONMAIN bytes 4-5. It
// also clears the information and BSL program steps, sets EraseAreas to 0x0F and EraseCtlWord to
// 0, enables the NONMAIN write, adds 0x60 to FamilyFlags and leaves a non-zero NonmainCrc16.
TEST_F(CollectSettingsTest, Mspm0ReadProtectionAndNonmainErase) {
  ChooseMspm0();
  s.ProgBslStep = 1;
  s.ProgInfoStep = 1;
  s.FamilyFlags = 0x81;
  c.CheckBoxFuse.Checked = true;
  ASSERT_TRUE(CollectSettings(ctx));
  const auto& nonmain = ctx.images.NonmainImage;
  EXPECT_EQ(std::vector<uint8_t>(nonmain.begin() + 4, nonmain.begin() + 8),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xBB, 0xAA}));
  EXPECT_EQ(s.FuseMode, 0);
  EXPECT_EQ(s.EraseAreas, 0x0F);
  EXPECT_EQ(s.EraseCtlWord, 0);
  EXPECT_EQ(s.ProgInfoStep, 0);
  EXPECT_EQ(s.ProgBslStep, 0);
  // The rebuilt view ticks the information box for a protected chip.
  EXPECT_TRUE(c.CheckBoxFuse.Checked);
  EXPECT_EQ(s.NonmainEnable, 1);
  EXPECT_EQ(s.FamilyFlags, 0xE1);
  EXPECT_NE(s.NonmainCrc16, 0);

  // The operator's own tick survives the view's rebuild; without it the
  // NONMAIN write is off.
  struct Case {
    bool ticked;
    uint8_t nonmainEnable;
    uint8_t familyFlags;
  };
  // Each row unticks the fuse box first, which puts 0xBB, 0xAA back in bytes 4-5. Only the
  // information box then decides whether NonmainEnable is 1 and whether FamilyFlags carries 0x60.
  for (const Case& k : {Case{true, 1, 0xE1}, Case{false, 0, 0x81}}) {
    SCOPED_TRACE(k.ticked);
    c.CheckBoxFuse.Checked = false;
    c.ChkBoxEnInfoEP.Checked = k.ticked;
    ASSERT_TRUE(CollectSettings(ctx));
    EXPECT_EQ(std::vector<uint8_t>(nonmain.begin() + 4, nonmain.begin() + 8),
              (std::vector<uint8_t>{0xBB, 0xAA, 0xBB, 0xAA}));
    EXPECT_EQ(c.ChkBoxEnInfoEP.Checked, k.ticked);
    EXPECT_EQ(s.NonmainEnable, k.nonmainEnable);
    EXPECT_EQ(s.FamilyFlags, k.familyFlags);
  }
}

// Item 0 pairs a low half of the image with the file sum's low half: the image sum on an MSP430
// and the image CRC on an MSPM0. Items 1 to 4 give both halves of the image CRC, image sum, file
// CRC and file sum, in that order. Item 0 clears OptFlags bit 0x20, which the other items keep.
TEST_F(CollectSettingsTest, ShownChecksum) {
  s.ImageCrc32 = 0x11112222;
  s.ImageAcc32 = 0x33334444;
  s.FileCrc32 = 0x55556666;
  s.FileAcc32 = 0x77778888;
  struct Case {
    bool mspm0;
    int item;
    uint8_t optFlags;
    uint16_t low, high;
  };
  const std::vector<Case> cases = {
      {false, 0, 0x00, 0x4444, 0x8888}, {true, 0, 0x00, 0x2222, 0x8888},  {false, 1, 0x20, 0x2222, 0x1111},
      {false, 2, 0x20, 0x4444, 0x3333}, {false, 3, 0x20, 0x6666, 0x5555}, {false, 4, 0x20, 0x8888, 0x7777},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.item);
    if (k.mspm0) ChooseMspm0();
    c.RadioGrpDSP.ItemIndex = k.item;
    s.OptFlags = 0x20;
    ASSERT_TRUE(CollectSettings(ctx));
    EXPECT_EQ(s.OptFlags, k.optFlags);
    EXPECT_EQ(s.ShownChecksum.First, k.low);
    EXPECT_EQ(s.ShownChecksum.Second, k.high);
    // Only IsMSPM0 is reset, so the rows after the MSPM0 row keep its chip fields but are
    // collected as an MSP430.
    s.IsMSPM0 = 0;
  }
}

}  // namespace
}  // namespace quorlin
