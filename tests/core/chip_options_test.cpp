/*
 * Tests that choosing a chip sets the interface radio buttons, option boxes, menu items and
 * buttons in Controls to match its family, and that the information, fuse and interface click
 * handlers update state and controls. Each test builds a TestContext, picks a chip through Choose,
 * and then compares Controls fields. Choose calls SelectChipByName and fails the test with the
 * returned error text. Several tests choose a second chip in the same context, so they check that
 * options left by the first chip are reset, not only set.
 */
#include <gtest/gtest.h>

#include <string>

#include "ops/chip_options.h"
#include "ops/chip_selection.h"
#include "test_context.h"

namespace quorlin {
namespace {

using testing::TestContext;

// A failed ASSERT_TRUE returns only from this helper, so the calling test carries on after a
// refused name. The error string carries the reason into the failure message.
void Choose(Context& ctx, const std::string& name) {
  std::string error;
  ASSERT_TRUE(SelectChipByName(ctx, name, error)) << error;
}

// Expected enabled state of each interface radio button for one chip, and the ticked button's name
// as TickedInterface builds it.
struct InterfaceRow {
  const char* Chip;
  bool Jtag, Sbw, Bsl;
  const char* Ticked;
};

// Concatenates the names of every checked interface button. One ticked button gives its own name
// and none gives an empty string. Two ticked buttons give something like "JTAGSBW", which matches
// no row's single expected name.
std::string TickedInterface(const Controls& c) {
  std::string ticked;
  if (c.RadioBtnJTAG.Checked) ticked += "JTAG";
  if (c.RadioButtonSBW.Checked) ticked += "SBW";
  if (c.RadioBtnBSL.Checked) ticked += "BSL";
  return ticked;
}

// One row per family rule of the interface choice. Where the chip offers SBW
// it is ticked; a chip without it starts on JTAG, never on a disabled button.
TEST(ChipOptions, InterfaceChoicesFollowTheFamily) {
  const InterfaceRow rows[] = {
      {"MSP430F149x", true, false, true, "JTAG"},  // 0x00
      {"MSP430F2101", true, true, false, "SBW"},   // 0x10, SBW variant, BSL only above variant 5
      {"MSP430F249x", true, true, true, "SBW"},    // 0x10, SBW variant 14
      {"MSP430F223x", true, false, true, "JTAG"},  // 0x10, no SBW
      {"MSP430I2020", true, true, false, "SBW"},   // 0x20
      {"MSP430F412", true, false, true, "JTAG"},   // 0x30, plain F4
      {"MSP430F4132", true, true, true, "SBW"},    // 0x30, variant 128
      {"MSP430F5529", true, true, true, "SBW"},    // 0x80 to 0x9F
      {"MSP430FR2111", true, true, false, "SBW"},  // 0xA0
      {"MSP430FR5729", true, true, false, "SBW"},  // 0xB0 upward
      {"DRV91670xx", true, true, false, "SBW"},    // 0xFA
  };
  // A fresh context per row, so one chip's settings cannot leak into the next row's checks.
  for (const InterfaceRow& row : rows) {
    TestContext t;
    Choose(t.ctx, row.Chip);
    const Controls& c = t.ctx.controls;
    EXPECT_EQ(c.RadioBtnJTAG.Enabled, row.Jtag) << row.Chip;
    EXPECT_EQ(c.RadioButtonSBW.Enabled, row.Sbw) << row.Chip;
    EXPECT_EQ(c.RadioBtnBSL.Enabled, row.Bsl) << row.Chip;
    EXPECT_EQ(TickedInterface(c), row.Ticked) << row.Chip;
    // These two checks are the same for every row; only the MSPM0 test expects a different label
    // and a visible BSL radio button.
    EXPECT_EQ(c.RadioBtnJTAG.Text, "JTAG");
    EXPECT_FALSE(c.RadioBtnBSL.Visible) << row.Chip;
  }
}

TEST(ChipOptions, Mspm0Options) {
  TestContext t;
  // Ticked before the choice, so the later check shows that choosing this chip both hides and
  // unticks the BSL box.
  t.ctx.controls.CheckBoxBSL.Checked = true;
  Choose(t.ctx, "MSPM0G3507xx");
  const Controls& c = t.ctx.controls;
  // The JTAG radio button is relabelled rather than replaced, so TickedInterface still reports it
  // as "JTAG".
  EXPECT_EQ(c.RadioBtnJTAG.Text, "SWD");
  EXPECT_EQ(TickedInterface(c), "JTAG");
  EXPECT_FALSE(c.RadioButtonSBW.Visible);
  EXPECT_TRUE(c.RadioBtnBSL.Visible && c.RadioBtnBSL.Enabled);
  EXPECT_EQ(c.InfoFlash.Caption, "NONMAIN");
  EXPECT_TRUE(c.InfoFlash.Visible);
  EXPECT_EQ(c.CheckBoxFuse.Text, "Diable SWD");
  EXPECT_TRUE(c.CheckBoxFuse.Visible && c.CheckBoxFuse.Enabled);
  // Top positions are checked because the options move boxes on the form; ExpectSameChipGroup
  // compares them too.
  EXPECT_EQ(c.CheckBoxFuse.Top, 115);
  EXPECT_EQ(c.ChkBoxEnInfoEP.Text, "允许擦写NONMAIN");
  EXPECT_EQ(c.ChkBoxEnInfoEP.Top, 146);
  EXPECT_FALSE(c.ChkBoxEnPrtInfoEP.Visible);
  EXPECT_FALSE(c.CheckBoxBSL.Visible || c.CheckBoxBSL.Checked);
  EXPECT_FALSE(c.ChkBoxBSLWO.Visible);
  EXPECT_FALSE(c.PopEditOB.Visible || c.PopEditFS.Visible || c.FillIn0x001.Visible || c.PopF0xFF.Visible);
  EXPECT_TRUE(c.LoadNONMAINData1.Visible && c.SaveNONMAINData1.Visible);
  EXPECT_FALSE(c.ReadBSLMemory1.Visible || c.CheckFuse1.Visible || c.BlewFuse1.Visible);
  EXPECT_FALSE(c.SpdBtnFuse.Visible || c.CheckFuseBtn.Visible);
}

// Every control the option steps touch, with every property.
void ExpectSameChipGroup(const Controls& a, const Controls& b) {
  // same works on any control with Visible and Enabled; sameBox and sameRadio add the fields their
  // control types carry.
  auto same = [](const auto& x, const auto& y, const char* name) {
    EXPECT_EQ(x.Visible, y.Visible) << name;
    EXPECT_EQ(x.Enabled, y.Enabled) << name;
  };
  auto sameBox = [&](const CheckBox& x, const CheckBox& y, const char* name) {
    same(x, y, name);
    EXPECT_EQ(x.Checked, y.Checked) << name;
    EXPECT_EQ(x.Text, y.Text) << name;
    EXPECT_EQ(x.Top, y.Top) << name;
  };
  auto sameRadio = [&](const RadioButton& x, const RadioButton& y, const char* name) {
    same(x, y, name);
    EXPECT_EQ(x.Checked, y.Checked) << name;
    EXPECT_EQ(x.Text, y.Text) << name;
  };
  sameRadio(a.RadioBtnJTAG, b.RadioBtnJTAG, "RadioBtnJTAG");
  sameRadio(a.RadioButtonSBW, b.RadioButtonSBW, "RadioButtonSBW");
  sameRadio(a.RadioBtnBSL, b.RadioBtnBSL, "RadioBtnBSL");
  sameBox(a.CheckBoxFuse, b.CheckBoxFuse, "CheckBoxFuse");
  sameBox(a.ChkBoxEnInfoEP, b.ChkBoxEnInfoEP, "ChkBoxEnInfoEP");
  sameBox(a.ChkBoxEnPrtInfoEP, b.ChkBoxEnPrtInfoEP, "ChkBoxEnPrtInfoEP");
  sameBox(a.CheckBoxBSL, b.CheckBoxBSL, "CheckBoxBSL");
  sameBox(a.ChkBoxBSLWO, b.ChkBoxBSLWO, "ChkBoxBSLWO");
  EXPECT_EQ(a.RadioGrpVolt.Visible, b.RadioGrpVolt.Visible);
  // Member pointers let one loop compare the same field in both Controls, with the item's Caption
  // naming a failing one.
  for (auto item : {&Controls::PopEditOB, &Controls::PopEditFS, &Controls::FillIn0x001, &Controls::PopF0xFF,
                    &Controls::LoadNONMAINData1, &Controls::SaveNONMAINData1, &Controls::ReadBSLMemory1,
                    &Controls::CheckFuse1, &Controls::BlewFuse1})
    EXPECT_EQ((a.*item).Visible, (b.*item).Visible) << (a.*item).Caption;
  for (auto button :
       {&Controls::SpdBtnFuse, &Controls::CheckFuseBtn, &Controls::SpBtnFsctRst, &Controls::SpdBtnWtNoMA})
    same(a.*button, b.*button, (a.*button).Text.c_str());
  EXPECT_EQ(a.InfoFlash.Caption, b.InfoFlash.Caption);
  EXPECT_EQ(a.InfoFlash.Visible, b.InfoFlash.Visible);
  EXPECT_EQ(a.TabSheetBSL.Visible, b.TabSheetBSL.Visible);
}

// An MSP430 chosen after an MSPM0 looks exactly as if no MSPM0 had come
// before: in particular the fuse box (read protection, irreversible) is hidden
// again and the BSL boxes and menu items are back.
TEST(ChipOptions, Msp430AfterMspm0GetsEveryMsp430ControlBack) {
  // The fresh context gives the expected controls. The second context passes through the MSPM0
  // chip with its fuse box ticked, the case where leftover state would show most.
  for (const char* chip : {"MSP430F149x", "MSP430F5529", "MSP430FR2111"}) {
    TestContext fresh;
    Choose(fresh.ctx, chip);
    TestContext after;
    Choose(after.ctx, "MSPM0G3507xx");
    after.ctx.controls.CheckBoxFuse.Checked = true;
    Choose(after.ctx, chip);
    SCOPED_TRACE(chip);
    ExpectSameChipGroup(fresh.ctx.controls, after.ctx.controls);
    // ExpectSameChipGroup only compares the two contexts; this asserts the absolute values, so it
    // fails even if a fresh choice also left the box visible or ticked.
    EXPECT_FALSE(after.ctx.controls.CheckBoxFuse.Visible || after.ctx.controls.CheckBoxFuse.Checked);
  }
}

TEST(ChipOptions, InformationOptionFollowsPhaseOne) {
  TestContext t;
  Choose(t.ctx, "MSP430FR6820");
  // The segment count and the option's enabled state are expected to disagree for this chip;
  // ChipRules.InfoOptionReadBetweenPhases checks the same chip.
  EXPECT_EQ(t.ctx.state.InfoSegCount, 4);               // the map shows information flash...
  EXPECT_FALSE(t.ctx.controls.ChkBoxEnInfoEP.Enabled);  // ...but the option is not offered
  Choose(t.ctx, "MSP430F5529");
  EXPECT_TRUE(t.ctx.controls.ChkBoxEnInfoEP.Enabled);
  EXPECT_FALSE(t.ctx.controls.ChkBoxEnPrtInfoEP.Enabled);
}

TEST(ChipOptions, InformationClickEnablesProtectedInformation) {
  TestContext t;
  Controls& c = t.ctx.controls;
  Choose(t.ctx, "MSP430F5529");
  // The click handler reads ChkBoxEnInfoEP.Checked, so each Checked assignment comes before the
  // call it is meant to drive.
  c.ChkBoxEnInfoEP.Checked = true;
  ChkBoxEnInfoEPClick(t.ctx);
  EXPECT_TRUE(c.ChkBoxEnPrtInfoEP.Enabled);
  c.ChkBoxEnPrtInfoEP.Checked = true;
  c.ChkBoxEnInfoEP.Checked = false;
  ChkBoxEnInfoEPClick(t.ctx);
  // Unticking the information box both disables and unticks the protected box that was ticked just
  // before.
  EXPECT_FALSE(c.ChkBoxEnPrtInfoEP.Enabled || c.ChkBoxEnPrtInfoEP.Checked);

  Choose(t.ctx, "MSP430F149x");  // family 0x00: never offered
  c.ChkBoxEnInfoEP.Checked = true;
  ChkBoxEnInfoEPClick(t.ctx);
  EXPECT_FALSE(c.ChkBoxEnPrtInfoEP.Enabled);
}

TEST(ChipOptions, FuseAndInterfaceClicks) {
  TestContext t;
  Controls& c = t.ctx.controls;
  Choose(t.ctx, "MSPM0G3507xx");
  c.CheckBoxFuse.Checked = true;
  CheckBoxFuseClick(t.ctx);
  // Prompter boxes accumulate over the whole test, so the counts here are totals.
  ASSERT_EQ(t.prompter.Boxes().size(), 2u);  // the first one: the driver file is missing here
  EXPECT_EQ(t.prompter.Boxes()[1].Kind, BoxKind::Warning);
  EXPECT_EQ(t.prompter.Boxes()[1].Text, "注意：关闭SWD， 芯片将不可再烧写！");
  EXPECT_TRUE(c.ChkBoxEnInfoEP.Checked);

  // With CmdLineMode set, the fuse click adds no box (the count stays 2), yet it still ticks the
  // information box.
  t.ctx.state.CmdLineMode = 1;
  c.ChkBoxEnInfoEP.Checked = false;
  CheckBoxFuseClick(t.ctx);
  EXPECT_EQ(t.prompter.Boxes().size(), 2u);
  EXPECT_TRUE(c.ChkBoxEnInfoEP.Checked);

  // IfaceFlags is expected as 5 after the BSL click, 3 after SBW and 0 after JTAG. The BSL choice
  // disables the fuse box and fuse check button, and either other interface enables them again.
  RadioBtnBSLClick(t.ctx);
  EXPECT_EQ(t.ctx.state.IfaceFlags, 5);
  EXPECT_FALSE(c.CheckBoxFuse.Enabled || c.CheckFuseBtn.Enabled);
  RadioButtonSBWClick(t.ctx);
  EXPECT_EQ(t.ctx.state.IfaceFlags, 3);
  EXPECT_TRUE(c.CheckBoxFuse.Enabled && c.CheckFuseBtn.Enabled);
  RadioBtnBSLClick(t.ctx);
  RadioBtnJTAGClick(t.ctx);
  EXPECT_EQ(t.ctx.state.IfaceFlags, 0);
  EXPECT_TRUE(c.CheckBoxFuse.Enabled);
}

}  // namespace
}  // namespace quorlin
