#include <gtest/gtest.h>

#include <string>

#include "app/view_editing.h"
#include "ops/chip_selection.h"
#include "ops/memory_views.h"
#include "test_context.h"

namespace quorlin {
namespace {

using testing::TestContext;

struct ViewFixture : TestContext {
  explicit ViewFixture(const char* chip) {
    std::string error;
    EXPECT_TRUE(SelectChipByName(ctx, chip, error)) << error;
    ctx.images.MainImage.fill(0xFF);
    ctx.state.ImageLoaded = 1;
    ctx.panel.Clear();
  }
  uint8_t& At(uint32_t address) { return ctx.images.MainImage[address]; }
};

TEST(MemoryViews, MainViewRowsAndCells) {
  TestContext t;
  t.ctx.images.MainImage.fill(0xFF);
  t.ctx.images.MainImage[0xC000] = 0x41;
  t.ctx.images.MainImage[0xC001] = 0x7F;
  t.ctx.images.MainImage[0xC002] = 0x80;
  t.ctx.images.MainImage[0xC003] = 0x1F;
  ShowMainView(t.ctx.controls, 0xC000, 0xFFFF);
  const HexView& view = t.ctx.controls.MainViewer;
  ASSERT_EQ(view.RowCount, 1024);
  const HexViewRow first = ViewRow(t.ctx.images, view, 0);
  EXPECT_EQ(first.Address, "0x00C000");
  EXPECT_EQ(first.Cells[0], "41");
  EXPECT_EQ(first.Cells[2], "80");
  // DEL and the codes above 0x7E have no glyph of their own.
  EXPECT_EQ(first.Text, std::string("A...") + std::string(12, '.'));
  EXPECT_EQ(ViewRow(t.ctx.images, view, 1023).Address, "0x00FFF0");
  EXPECT_TRUE(ViewRow(t.ctx.images, view, 1024).Address.empty());
  EXPECT_EQ(ViewHeaderCell(1), "  0");
  EXPECT_EQ(ViewHeaderCell(16), "  F");
  EXPECT_EQ(ViewHeaderCell(17), "Strings");

  // A partial last row still counts; a 512 KB chip gives 32768 rows.
  ShowMainView(t.ctx.controls, 0x4400, 0x4400 + 17);
  EXPECT_EQ(t.ctx.controls.MainViewer.RowCount, 2);
  const uint32_t generation = t.ctx.controls.MainViewer.Generation;
  ShowMainView(t.ctx.controls, 0x4400, 0x4400 + 512 * 1024 - 1);
  EXPECT_EQ(t.ctx.controls.MainViewer.RowCount, 32768);
  EXPECT_EQ(t.ctx.controls.MainViewer.Generation, generation + 1);
  EXPECT_EQ(ViewRow(t.ctx.images, t.ctx.controls.MainViewer, 32767).Address, "0x0843F0");
}

TEST(MemoryViews, InfoViewChecksumsAndBoxes) {
  ViewFixture f("MSP430F5529");  // information 0x1800 to 0x19FF
  ShowInfoView(f.ctx);
  EXPECT_EQ(f.ctx.controls.InfoViewer.RowCount, 32);
  EXPECT_EQ(ViewRow(f.ctx.images, f.ctx.controls.InfoViewer, 0).Address, "0x001800");
  EXPECT_FALSE(f.ctx.controls.ChkBoxEnInfoEP.Checked);
  EXPECT_FALSE(f.ctx.controls.ChkBoxEnPrtInfoEP.Checked);
  EXPECT_EQ(f.ctx.panel.Lines()[0], "> Info Flash ACC/CRC CheckSum  = 0xFE00");  // 512 x 0xFF

  f.At(0x19C1) = 0x00;  // one of the last 64 bytes: the protected segment
  ShowInfoView(f.ctx);
  EXPECT_TRUE(f.ctx.controls.ChkBoxEnInfoEP.Checked);
  EXPECT_TRUE(f.ctx.controls.ChkBoxEnPrtInfoEP.Checked);
  EXPECT_EQ(f.ctx.state.InfoAcc16, 0xFD01);

  ViewFixture old("MSP430F149x");  // family below 0x10: never the protected box
  old.At(0x10FF) = 0x12;
  ShowInfoView(old.ctx);
  EXPECT_TRUE(old.ctx.controls.ChkBoxEnInfoEP.Checked);
  EXPECT_FALSE(old.ctx.controls.ChkBoxEnPrtInfoEP.Checked);

  ViewFixture none("MSP430FR2111");  // no information flash: nothing changes
  const HexView before = none.ctx.controls.InfoViewer;
  ShowInfoView(none.ctx);
  EXPECT_EQ(none.ctx.controls.InfoViewer, before);
  EXPECT_TRUE(none.ctx.panel.Lines().empty());
}

TEST(MemoryViews, BslViewFollowsItsData) {
  ViewFixture f("MSP430F5529");  // BSL 0x1000 to 0x17FF
  ShowBslView(f.ctx);
  EXPECT_EQ(f.ctx.controls.BSL_Viewer.RowCount, 128);
  EXPECT_EQ(f.ctx.state.BslHasData, 0);
  EXPECT_FALSE(f.ctx.controls.TabSheetBSL.Visible);
  EXPECT_TRUE(f.ctx.panel.Lines().empty());

  f.At(0x1000) = 0x01;
  ShowBslView(f.ctx);
  EXPECT_EQ(f.ctx.state.BslHasData, 1);
  EXPECT_TRUE(f.ctx.controls.TabSheetBSL.Visible);
  EXPECT_TRUE(f.ctx.controls.CheckBoxBSL.Checked && f.ctx.controls.CheckBoxBSL.Enabled);
  EXPECT_TRUE(f.ctx.controls.ChkBoxBSLWO.Enabled);
  EXPECT_EQ(f.ctx.panel.Lines()[0], "> BSL Flash AccChkSum  = 0xF702");  // 2047 x 0xFF + 1
}

TEST(ViewEditing, EditOneByteAndFills) {
  ViewFixture f("MSP430F149x");  // information 0x1000 to 0x10FF
  ShowInfoView(f.ctx);
  // Row 2, column 3 of the grid is address 0x1012.
  EXPECT_FALSE(InfoViewerMouseUp(f.ctx, 2, 3, false));
  EXPECT_TRUE(InfoViewerDblClick(f.ctx));
  FillIn0x001Click(f.ctx);
  EXPECT_EQ(f.At(0x1012), 0x00);
  PopF0xFFClick(f.ctx);
  EXPECT_EQ(f.At(0x1012), 0xFF);

  const struct {
    const char* Typed;
    int Stored;
  } entries[] = {{"$1FF", 0xFF}, {"12", 0x0C}, {"0x1F", 0x1F}, {"x2A", 0x2A}};
  for (const auto& entry : entries) {
    f.prompter.QueueTextAnswer(entry.Typed);
    PopEditOBClick(f.ctx);
    EXPECT_EQ(f.At(0x1012), entry.Stored) << entry.Typed;
  }
  EXPECT_EQ(f.prompter.TextDialogs().back().Text, "0x1F");  // the cell's text before the last entry
  EXPECT_EQ(f.prompter.TextDialogs().back().MaxLength, 4);

  // A bad number is refused with the conversion message; Cancel changes nothing.
  const size_t lines = f.ctx.panel.Lines().size();
  f.prompter.QueueTextAnswer("0xG");
  PopEditOBClick(f.ctx);
  PopEditOBClick(f.ctx);  // cancelled
  EXPECT_EQ(f.At(0x1012), 0x2A);
  ASSERT_EQ(f.prompter.Boxes().size(), 1u);
  EXPECT_EQ(f.ctx.panel.Lines().size(), lines);  // no rebuild

  // Right button release opens the menu on a byte cell, not on the text column.
  EXPECT_TRUE(InfoViewerMouseUp(f.ctx, 1, 16, true));
  EXPECT_FALSE(InfoViewerMouseUp(f.ctx, 1, 17, true));
  EXPECT_FALSE(InfoViewerDblClick(f.ctx));
}

TEST(ViewEditing, FillWithStringWrapsToTheNextRowAndChangesTheChecksum) {
  ViewFixture f("MSP430F149x");
  ShowInfoView(f.ctx);
  const uint16_t before = f.ctx.state.InfoAcc16;
  InfoViewerMouseUp(f.ctx, 1, 15, false);
  f.prompter.QueueTextAnswer("ABC");
  PopEditFSClick(f.ctx);
  EXPECT_EQ(f.At(0x100E), 'A');
  EXPECT_EQ(f.At(0x100F), 'B');
  EXPECT_EQ(f.At(0x1010), 'C');
  EXPECT_EQ(f.ctx.controls.InfoViewerCol, 15);
  EXPECT_EQ(ViewRow(f.ctx.images, f.ctx.controls.InfoViewer, 1).Text.substr(0, 1), "C");
  EXPECT_NE(f.ctx.state.InfoAcc16, before);
  EXPECT_EQ(f.ctx.panel.Lines().back(), "");

  // Without a loaded file the edits do nothing; the fills only rebuild.
  f.ctx.state.ImageLoaded = 0;
  PopEditFSClick(f.ctx);
  FillIn0x001Click(f.ctx);
  EXPECT_EQ(f.At(0x100E), 'A');
  EXPECT_EQ(f.prompter.TextDialogs().size(), 1u);
}

// The bytes are the characters' Latin-1 codes, not their UTF-8 bytes; a
// character past U+00FF changes nothing and says why.
TEST(ViewEditing, FillWithStringStoresLatin1CodesAndRefusesOthers) {
  ViewFixture f("MSP430F149x");
  ShowInfoView(f.ctx);
  InfoViewerMouseUp(f.ctx, 1, 1, false);
  f.prompter.QueueTextAnswer("\xC3\xA9\xC2\xB5z");  // "éµz"
  PopEditFSClick(f.ctx);
  EXPECT_EQ(f.At(0x1000), 0xE9);
  EXPECT_EQ(f.At(0x1001), 0xB5);
  EXPECT_EQ(f.At(0x1002), 'z');
  f.prompter.QueueTextAnswer("\xE4\xB8\xAD");  // a CJK character
  PopEditFSClick(f.ctx);
  EXPECT_EQ(f.At(0x1000), 0xE9);
  ASSERT_EQ(f.prompter.Boxes().size(), 1u);
  EXPECT_TRUE(f.ctx.panel.Lines().back().ends_with(f.prompter.Boxes()[0].Text));
}

TEST(ViewEditing, NonmainEditRepairsTheCrc) {
  ViewFixture f("MSPM0G3507xx");
  f.ctx.state.CmdLineMode = 1;
  InfoViewerMouseUp(f.ctx, 2, 1, false);  // NONMAIN byte 0x10
  FillIn0x001Click(f.ctx);
  EXPECT_EQ(f.ctx.images.NonmainImage[0x10], 0x00);
  EXPECT_EQ(f.ctx.controls.InfoViewer.RowCount, 32);
  EXPECT_EQ(ViewRow(f.ctx.images, f.ctx.controls.InfoViewer, 1).Address, "0x41C00010");
  bool reported = false;
  for (const std::string& line : f.ctx.panel.Lines())
    reported |= line.rfind("> NONMAIN BCR Configuration CRC32 = 0x", 0) == 0;
  EXPECT_TRUE(reported);
  EXPECT_NE(f.ctx.images.NonmainImage[0x5C], 0xC3);  // the field now matches the edited block
}

}  // namespace
}  // namespace quorlin
