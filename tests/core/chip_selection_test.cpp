#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/chip_selection.h"
#include "chips/chip_tables.h"
#include "test_context.h"

namespace quorlin {
namespace {

using testing::TestContext;

ChipDialogAnswer Took(const std::string& name, std::string typed = "") {
  const auto position = FindChip(name);
  EXPECT_TRUE(position) << name;
  return {true, position->Series, position->Chip, typed.empty() ? name : typed};
}

TEST(ChipSelection, DialogTakesAndAppliesAnMspm0) {
  TestContext t;
  t.ctx.state.ImageLoaded = 1;
  t.ctx.state.ParamWord20 = 7;
  t.prompter.QueueChipAnswer(Took("MSPM0G3507xx"));
  DevButtonClick(t.ctx);

  EXPECT_EQ(t.prompter.ChipDialogsShown(), 1);
  const AppState& s = t.ctx.state;
  EXPECT_EQ(s.ChipChosen, 1);
  EXPECT_EQ(s.ImageLoaded, 0);
  EXPECT_EQ(s.ParamWord20, 1024);
  EXPECT_EQ(s.FlashSizeSnapshot, 128);
  // The group G defaults, and an attempt to load the driver file (absent here).
  EXPECT_EQ(t.ctx.images.NonmainImage[0x5C], 0xC3);
  EXPECT_EQ(t.ctx.images.NonmainImage[0x104], 0x16);
  ASSERT_EQ(t.prompter.Boxes().size(), 1u);
  EXPECT_EQ(t.prompter.Boxes()[0].Text,
            "File \"OrvaneDRVs/MSPM0LXFDRV.QDR\" is not exists, please check it!");
  EXPECT_EQ(s.DriverLoaded, 0);

  const Controls& c = t.ctx.controls;
  EXPECT_EQ(c.MCUNameEdit.Text, "MSPM0G3507xx");
  EXPECT_FALSE(c.SpdBtnFuse.Visible);
  EXPECT_TRUE(c.RadioGrpVolt.Visible);
  EXPECT_TRUE(c.SpdBtnWtNoMA.Visible);
  EXPECT_TRUE(c.SpBtnFsctRst.Visible);
  // The apply step hides the information page; the MSPM0 options show it as NONMAIN.
  EXPECT_TRUE(c.InfoFlash.Visible);
  EXPECT_EQ(c.InfoFlash.Caption, "NONMAIN");
  EXPECT_EQ(c.LabelMF.Text, "MainF:0x00000~0x1FFFF");
  EXPECT_EQ(c.FlashLabel.Text, "128K Bytes.");
  EXPECT_EQ(c.LabelIF.Text, "NONMAIN:0x41C00000~0x41C001FF");
  EXPECT_EQ(t.ctx.panel.Lines(), (std::vector<std::string>{
                                     "> 14:03:22 Chip \"MSPM0G3507xx\" is Selected!",
                                     "",
                                     "> MCU Flash大小(KB)   = 128 KBytes.",
                                     "> Main Flash地址空间  = 0x000000 - 0x01FFFF.",
                                     "> NONMAIN地址空间   = 0x41C00000 - 0x41C001FF.",
                                     std::string(46, '-'),
                                 }));
}

TEST(ChipSelection, Msp430AppliesInEnglish) {
  TestContext t;
  t.ctx.state.LangEnglish = 1;
  t.prompter.QueueChipAnswer(Took("MSP430FR2111"));
  DevButtonClick(t.ctx);

  EXPECT_EQ(t.ctx.state.FamilyFlags, 0x51);
  const Controls& c = t.ctx.controls;
  EXPECT_FALSE(c.ChkBoxEnInfoEP.Enabled);  // no information flash on this chip
  EXPECT_TRUE(c.SpdBtnFuse.Visible);
  EXPECT_FALSE(c.RadioGrpVolt.Visible);
  EXPECT_FALSE(c.SpBtnFsctRst.Visible);
  EXPECT_EQ(c.LabelMF.Text, "MainF:0x0F100~0x0FFFF");
  EXPECT_EQ(c.FlashLabel.Text, "4K Bytes.");
  EXPECT_EQ(c.LabelIF.Text, "Info Flash: No This Sement!");
  const auto& lines = t.ctx.panel.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "> Chip Flash Size(KB) = 4 KBytes.");
  EXPECT_EQ(lines[3], "> Main Flash Address Range = 0x00F100 - 0x00FFFF.");
  // Shown also without information flash: the current start and end.
  EXPECT_EQ(lines[4], "> Info Flash Address Range = 0x001800 - 0x0017FF.");

  t.prompter.QueueChipAnswer(Took("MSP430F149x"));
  DevButtonClick(t.ctx);
  EXPECT_EQ(t.ctx.controls.LabelIF.Text, "Info Flash:0x1000~0x10FF");
}

// Cancel with no chip taken changes nothing: no half-cleared start offset,
// no chip "chosen" with an empty name.
TEST(ChipSelection, CancelLeavesEverything) {
  TestContext t;
  DevButtonClick(t.ctx);
  EXPECT_EQ(t.ctx.state.ChipChosen, 0);
  EXPECT_EQ(t.ctx.controls.MCUNameEdit.Text, "请选择目标MCU的型号...");
  EXPECT_TRUE(t.ctx.panel.Lines().empty());

  t.prompter.QueueChipAnswer(Took("MSP430FR2512"));
  DevButtonClick(t.ctx);
  t.ctx.state.ImageLoaded = 1;
  DevButtonClick(t.ctx);  // cancelled
  EXPECT_EQ(t.ctx.state.MainStartOffset, 3);
  EXPECT_EQ(t.ctx.state.ChipFlags, 0x10);
  EXPECT_EQ(t.ctx.state.FamilyFlags, 0x51);
  EXPECT_EQ(t.ctx.state.ImageLoaded, 1);
  EXPECT_EQ(t.prompter.ChipDialogsShown(), 3);
}

// Taking the chip the field already shows applies it again: the OK step reset
// FamilyFlags and the rest, and the loaded file is no longer trusted.
TEST(ChipSelection, SameChipAgainIsApplied) {
  TestContext t;
  t.prompter.QueueChipAnswer(Took("MSP430F47197"));
  t.prompter.QueueChipAnswer(Took("MSP430F47197"));
  DevButtonClick(t.ctx);
  t.ctx.state.ImageLoaded = 1;
  DevButtonClick(t.ctx);
  const AppState& s = t.ctx.state;
  EXPECT_EQ(s.ImageLoaded, 0);
  EXPECT_EQ(s.FamilyFlags, 0x11);
  EXPECT_EQ(s.MainFlashStart, 0x2100u);  // phase 2, not the family rule's 0x3100
  EXPECT_EQ(s.MainFlashEnd, 0x1FFFFu);
  EXPECT_EQ(t.ctx.panel.Lines().size(), 12u);
}

TEST(ChipSelection, TypedNameTakesSeriesAndPosition) {
  TestContext t;
  // Series "MSP430F1xxxx", list position 5, with a name typed over the list's.
  t.prompter.QueueChipAnswer({true, 2, 5, "MSP430F1612"});
  DevButtonClick(t.ctx);
  const AppState& s = t.ctx.state;
  EXPECT_EQ(s.ChipName, "MSP430F1612");
  EXPECT_EQ(s.FamilyCode, 0x00);
  EXPECT_EQ(s.ChipVariant, 5);
  EXPECT_EQ(s.FlashSizeKB, 55);
  EXPECT_EQ(s.MainFlashStart, 0x2500u);
  EXPECT_EQ(t.ctx.controls.MCUNameEdit.Text, "MSP430F1612");
}

TEST(ChipSelection, OkStepResetsTheChipFields) {
  TestContext t;
  AppState& s = t.ctx.state;
  s.ProgBslStep = s.ProgInfoStep = s.DataFlashStep = s.BslHasData = 1;
  s.ProjectFlag2 = s.NonmainInFile = s.NonmainEnable = s.M0SubFamily = 1;
  s.ChipFlags = 0xFF;
  BitBtnOKClick(t.ctx, ChipChoice{2, 10, "MSP430F149x"});
  EXPECT_EQ(s.ProgBslStep + s.ProgInfoStep + s.DataFlashStep + s.BslHasData, 0);
  EXPECT_EQ(s.ProjectFlag2 + s.NonmainInFile + s.NonmainEnable + s.M0SubFamily, 0);
  EXPECT_EQ(s.ChipFlags, 0xEF);  // only bit 0x10 here; the dialog button clears bits 4 to 7
  EXPECT_EQ(s.FamilyFlags, 0);   // until the apply step
  EXPECT_EQ(s.ChipChosen, 0);
}

TEST(ChipSelection, ApplyStepRunsOnlyForAChosenChangedName) {
  TestContext t;
  SetMcuNameEditText(t.ctx, "MSP430F149x");  // no chip chosen yet: nothing happens
  EXPECT_TRUE(t.ctx.panel.Lines().empty());
  std::string error;
  ASSERT_TRUE(SelectChipByName(t.ctx, "MSP430F149x", error));
  const size_t lines = t.ctx.panel.Lines().size();
  t.ctx.state.ImageLoaded = 1;
  SetMcuNameEditText(t.ctx, "MSP430F149x");
  EXPECT_EQ(t.ctx.state.ImageLoaded, 1);
  EXPECT_EQ(t.ctx.panel.Lines().size(), lines);
  SetMcuNameEditText(t.ctx, "MSP430F5529");  // as a project load writes it
  EXPECT_EQ(t.ctx.state.ImageLoaded, 0);
  EXPECT_EQ(t.ctx.panel.Lines().size(), 2 * lines);
}

TEST(ChipSelection, BadChoicesAreRefused) {
  TestContext t;
  std::string error;
  EXPECT_FALSE(SelectChipByName(t.ctx, "MSP430F9999", error));
  EXPECT_EQ(error, "Unknown chip name \"MSP430F9999\"; closest names: MSP430F149x, MSP430F169, MSP430F2419");
  EXPECT_FALSE(SelectChipByName(t.ctx, "msp430f149x", error));  // letter case counts
  EXPECT_NE(error.find(": MSP430F149x, "), std::string::npos) << error;  // but not for suggestions
  for (const ChipChoice& bad :
       {ChipChoice{-1, 0, "X"}, ChipChoice{28, 0, "X"}, ChipChoice{0, 3, "X"}, ChipChoice{1, -1, "X"}}) {
    EXPECT_FALSE(SelectChip(t.ctx, bad, error));
    EXPECT_FALSE(error.empty());
  }
  t.prompter.QueueChipAnswer({true, 27, 16, "CC430F6147"});
  DevButtonClick(t.ctx);
  ASSERT_EQ(t.prompter.Boxes().size(), 1u);
  EXPECT_EQ(t.prompter.Boxes()[0].Text, "No chip at series 27, index 16 of the chip table");
  EXPECT_EQ(t.ctx.state.ChipChosen, 0);
  EXPECT_TRUE(t.ctx.state.ChipName.empty());
}

}  // namespace
}  // namespace quorlin
