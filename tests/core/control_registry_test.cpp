/*
 * Tests SetControl and ControlValueText, which set and read a window control by its name, and
 * KeyStartsAutoProgramming. SetControl returns an empty string on success or the refusal text
 * otherwise. The second test relies on settings being applied one after another on the same
 * context, so that each click's enabling and state changes are in place before the next control is
 * set.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/control_registry.h"
#include "app/option_clicks.h"
#include "ops/chip_selection.h"
#include "test_context.h"

namespace quorlin {
namespace {

using testing::TestContext;

// One refused SetControl call and the exact error text it must return.
struct Refusal {
  const char* Name;
  const char* Value;
  const char* Error;
};

// A refused value names the reason and leaves the control as it was.
TEST(ControlRegistry, RefusesWithAReason) {
  // Each row covers one refusal rule: an unknown name, a hidden or disabled control, a spin value
  // out of range or not a plain decimal, more than 5 digits even with leading zeros, a word that
  // is not a boolean, unticking a radio button, a read-only edit, and a combo value that is
  // neither an item's text nor a position.
  const Refusal rows[] = {
      {"NoSuchBox", "1", "Unknown control \"NoSuchBox\""},
      {"CheckBoxFuse", "1", "CheckBoxFuse is hidden now"},
      {"SpinEditNum", "100",
       "SpinEditNum is disabled now (an option or the chosen chip has to enable it first)"},
      {"SpinEditPowOn", "5", "Value \"5\" for SpinEditPowOn is out of range 10 to 2000"},
      {"SpinEditPowOn", "2001", "Value \"2001\" for SpinEditPowOn is out of range 10 to 2000"},
      {"SpinEditPowOn", "1e3", "Value \"1e3\" for SpinEditPowOn is not a decimal integer"},
      {"SpinEditSDIO", "000100", "Value \"000100\" for SpinEditSDIO has more than 5 digits"},
      {"ChkBoxBlkEr", "maybe", "Value \"maybe\" for ChkBoxBlkEr is not 1 or 0 (true/false, on/off, yes/no)"},
      {"RadioBtnJTAG", "0",
       "Value \"0\" for RadioBtnJTAG is not 1: a radio button is unticked by ticking another one of its "
       "group"},
      {"MCUNameEdit", "MSP430F149x", "MCUNameEdit is read-only"},
      {"ComBoxSpdCLK", "9",
       "Value \"9\" for ComBoxSpdCLK is neither an item's text nor a position from 0 to 8"},
      {"SpinEditKB", "5", "SpinEditKB is hidden now"},
  };
  // A fresh context for each row, with the value text read before and after the call, shows that
  // each refusal leaves the control as it was.
  for (const Refusal& row : rows) {
    TestContext t;
    const auto before = ControlValueText(t.ctx.controls, row.Name);
    EXPECT_EQ(SetControl(t.ctx, row.Name, row.Value), row.Error);
    EXPECT_EQ(ControlValueText(t.ctx.controls, row.Name), before) << row.Name;
  }

  TestContext t;
  ASSERT_EQ(SetControl(t.ctx, "CheckBoxSN", "1"), "");
  // The serial-number edit is enabled by hand here. Its 11-character text is refused, and the edit
  // keeps its starting 0x00000000.
  t.ctx.controls.SNEdit.Enabled = true;
  EXPECT_EQ(SetControl(t.ctx, "SNEdit", "0x000000001"),
            "Value \"0x000000001\" for SNEdit is longer than 10 characters");
  EXPECT_EQ(t.ctx.controls.SNEdit.Text, "0x00000000");
  // The serial-number step takes only what the collect step would take.
  for (const char* step : {"0", "0x10000", "-1"})
    EXPECT_EQ(SetControl(t.ctx, "GainEdit", step),
              "序列号增量必须是1到65535之间的整数：\"" + std::string(step) + "\"");
  // Setting LangEnglish switches the same refusal to its English text. The edit keeps 0x01, and
  // 0xFFFF, the top of the range, is accepted.
  t.ctx.state.LangEnglish = 1;
  EXPECT_EQ(SetControl(t.ctx, "GainEdit", "65536"),
            "The serial number step must be an integer from 1 to 65535: \"65536\"");
  EXPECT_EQ(t.ctx.controls.GainEdit.Text, "0x01");
  EXPECT_EQ(SetControl(t.ctx, "GainEdit", "0xFFFF"), "");
}

// Setting runs the click handler, so a control enabled by another can be set
// right after it, as the operator would do it.
TEST(ControlRegistry, SetsAndClicksAsTheOperator) {
  TestContext t;
  Controls& c = t.ctx.controls;
  // Booleans are accepted as on, TRUE or 0, a spin value with a leading plus, a combo by its item
  // text and a radio group by its position.
  EXPECT_EQ(SetControl(t.ctx, "CheckBoxCtrl", "on"), "");
  EXPECT_TRUE(c.SpinEditNum.Enabled);
  EXPECT_EQ(SetControl(t.ctx, "SpinEditNum", "+120"), "");
  EXPECT_EQ(c.SpinEditNum.Value, 120);
  EXPECT_EQ(SetControl(t.ctx, "CheckBoxAut", "TRUE"), "");
  EXPECT_TRUE(c.SpinEditIn.Enabled && c.SpinEditOut.Enabled);
  EXPECT_EQ(SetControl(t.ctx, "ComBoxSpdCLK", "TCK速度4 － 中速"), "");
  EXPECT_EQ(c.ComBoxSpdCLK.ItemIndex, 4);
  EXPECT_EQ(SetControl(t.ctx, "RadioGrpDSP", "2"), "");
  EXPECT_EQ(c.RadioGrpDSP.ItemIndex, 2);
  EXPECT_EQ(SetControl(t.ctx, "CheckBoxShutPW", "0"), "");
  EXPECT_FALSE(c.CheckBoxShutPW.Checked);

  std::string error;
  // After an MSPM0 is chosen, ticking the BSL radio unticks JTAG and leaves IfaceFlags at 5, the
  // BSL value CollectSettings gives. The fuse box is then disabled and the SBW radio is hidden.
  ASSERT_TRUE(SelectChipByName(t.ctx, "MSPM0G3507xx", error)) << error;
  t.ctx.state.CmdLineMode = 1;
  EXPECT_EQ(SetControl(t.ctx, "CheckBoxFuse", "1"), "");
  EXPECT_TRUE(c.ChkBoxEnInfoEP.Checked);  // the fuse click ticks it
  EXPECT_EQ(SetControl(t.ctx, "RadioBtnBSL", "1"), "");
  EXPECT_FALSE(c.RadioBtnJTAG.Checked);
  EXPECT_EQ(t.ctx.state.IfaceFlags, 5);
  EXPECT_EQ(SetControl(t.ctx, "CheckBoxFuse", "0"),
            "CheckBoxFuse is disabled now (an option or the chosen chip has to "
            "enable it first)");
  EXPECT_EQ(SetControl(t.ctx, "RadioButtonSBW", "1"), "RadioButtonSBW is hidden now");
  EXPECT_EQ(ControlValueText(t.ctx.controls, "RadioBtnBSL"), "1");
  EXPECT_EQ(ControlValueText(t.ctx.controls, "Nothing"), std::nullopt);

  // Every name is known to both functions.
  for (const std::string& name : ControlNames()) EXPECT_TRUE(ControlValueText(t.ctx.controls, name)) << name;
}

// Only space or carriage return starts automatic programming, and only when a chip is chosen and
// an image is loaded; a missing chip or file stops either key.
TEST(WindowRules, KeyStartsAutomaticProgrammingOnlyWhenReady) {
  struct Row {
    int Key;
    bool Chip, File, Starts;
  };
  const Row rows[] = {
      {' ', true, true, true},   {'\r', true, true, true},  {'a', true, true, false},
      {' ', false, true, false}, {' ', true, false, false}, {'\r', false, false, false},
  };
  for (const Row& row : rows) {
    TestContext t;
    t.ctx.state.ChipChosen = row.Chip;
    t.ctx.state.ImageLoaded = row.File;
    EXPECT_EQ(KeyStartsAutoProgramming(t.ctx.state, row.Key), row.Starts) << row.Key << row.Chip << row.File;
  }
}

}  // namespace
}  // namespace quorlin
