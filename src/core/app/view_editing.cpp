/*
 * Turns InfoViewer cell selections into byte addresses and edits those bytes. The mouse handlers
 * only record the press position and the selected row and column in Controls. The popup items then
 * resolve the selected cell through SelectedByte, into NonmainImage on an MSPM0 or MainImage
 * otherwise. They write one byte, a string or a fill value, and rebuild the matching view. Every
 * edit needs a loaded image, and columns past 16 name no byte.
 */
#include "app/view_editing.h"

#include <cctype>
#include <string>

#include "chips/family_rules.h"
#include "ops/engine_commands.h"
#include "ops/memory_views.h"
#include "ops/nonmain_view.h"
#include "state/context.h"
#include "state/integer_text.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

// The byte that the selected InfoViewer cell names, or nullptr when no byte
// cell is selected. MSP430: the row part is kept to 16 bits and the column
// part to 8 bits, as the grid counts them.
uint8_t* SelectedByte(const Controls& controls, const ChipMap& s, Images& images) {
  const int row = controls.InfoViewerRow;
  const int column = controls.InfoViewerCol;
  // Rows and columns count from 1; only rows of at least 1 and columns 1 to 16 name a byte.
  if (row < 1 || column < 1 || column > 16) return nullptr;
  if (IsMspm0Family(s.FamilyCode)) {
    // NONMAIN cells run kImageRowSize bytes per row from the image's start, so row 2, column 3 is
    // offset kImageRowSize + 2. An offset at or past kNonmainImageSize gives nullptr.
    const size_t offset = static_cast<size_t>(row - 1) * kImageRowSize + static_cast<size_t>(column - 1);
    return offset < kNonmainImageSize ? &images.NonmainImage[offset] : nullptr;
  }
  // Otherwise the grid's first row is the one holding InfoFlashStart. The cell's row and column
  // are added to that row number and in-row offset before the masks, so with a start on a row
  // boundary the column part is simply column - 1.
  const uint32_t rowNumber = ((s.InfoFlashStart / kImageRowSize) + static_cast<uint32_t>(row) - 1) & 0xFFFF;
  const uint32_t columnPart = ((s.InfoFlashStart % kImageRowSize) + static_cast<uint32_t>(column) - 1) & 0xFF;
  return &images.MainImage[rowNumber * kImageRowSize + columnPart];
}

void RebuildInformationView(Context& ctx) {
  if (IsMspm0Family(ctx.state.FamilyCode)) {
    ShowNonmainView(ctx);
  } else {
    ShowInfoView(ctx);
  }
}

void FillSelected(Context& ctx, uint8_t value) {
  // Without a loaded image only the view is rebuilt; no byte changes.
  if (ctx.state.ImageLoaded) {
    if (uint8_t* byte = SelectedByte(ctx.controls, ctx.state, ctx.images)) *byte = value;
  }
  RebuildInformationView(ctx);
}

// The hex dialog also takes $, x and X in place of 0x before the digits.
std::string WithHexPrefix(const std::string& text) {
  size_t pos = text.find_first_not_of(' ');
  if (pos == std::string::npos) return text;
  // Leading blanks and one sign are kept in place: " -$1F" becomes " -0x1F". Text of blanks only
  // is returned unchanged.
  if (text[pos] == '+' || text[pos] == '-') ++pos;
  if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X'))
    return text.substr(0, pos) + "0x" + text.substr(pos + 1);
  return text;
}

}  // namespace

void InfoViewerMouseDown(Context& ctx, int x, int y) {
  ctx.controls.ViewMouseX = x;
  ctx.controls.ViewMouseY = y;
}

bool InfoViewerMouseUp(Context& ctx, int row, int column, bool rightButton) {
  Controls& c = ctx.controls;
  // A release on row or column 0 keeps the earlier value of that coordinate. The popup opens only
  // on a right release inside the byte cells while an image is loaded.
  if (column > 0) c.InfoViewerCol = column;
  if (row > 0) c.InfoViewerRow = row;
  return row > 0 && column > 0 && rightButton && column <= 16 && ctx.state.ImageLoaded != 0;
}

bool InfoViewerDblClick(const Context& ctx) {
  return ctx.state.ImageLoaded != 0 && ctx.controls.InfoViewerCol <= 16;
}

void PopEditOBClick(Context& ctx) {
  // Row 0, or a NONMAIN cell past the image, passes this test but is stopped by the nullptr check
  // below.
  if (!ctx.state.ImageLoaded || ctx.controls.InfoViewerCol >= 17) return;
  uint8_t* byte = SelectedByte(ctx.controls, ctx.state, ctx.images);
  if (byte == nullptr) return;
  const auto answer =
      ctx.prompter.EnterText({PickText(ctx, TextId::EditDataCaption), PickText(ctx, TextId::EnterHexPrompt),
                              "0x" + HexByteCell(*byte), 4});
  if (!answer) return;
  const auto value = ParseInteger32(WithHexPrefix(*answer));
  if (!value) {
    ctx.prompter.ShowBox(BoxKind::Error, ConversionErrorText(*answer), BoxButtons::Ok);
    return;
  }
  *byte = static_cast<uint8_t>(*value);
  RebuildInformationView(ctx);
}

void PopEditFSClick(Context& ctx) {
  if (!ctx.state.ImageLoaded || ctx.controls.InfoViewerCol > 16) return;
  const auto answer = ctx.prompter.EnterText(
      {PickText(ctx, TextId::EditDataCaption), PickText(ctx, TextId::EnterTextPrompt), "", 16});
  if (!answer) return;
  // The bytes are the characters' 8-bit codes, as the text column shows them.
  const std::optional<std::string> codes = Utf8ToLatin1(*answer);
  if (!codes) {
    WarnOperator(ctx.panel, ctx.clock, ctx.prompter, PickText(ctx, TextId::Latin1Only), BoxKind::Error);
    return;
  }
  // At most 16 bytes are written, one row's worth of columns; any longer text is cut.
  const std::string text = codes->substr(0, 16);
  Controls& c = ctx.controls;
  const int startRow = c.InfoViewerRow;
  const int startColumn = c.InfoViewerCol;
  // Each character goes one byte further, from column 16 on to column 1 of the next row.
  for (size_t k = 0; k < text.size(); ++k) {
    // Worked example: a start at column 14 gives cells 13, 14, 15, 16 for k = 0 to 3. Cell 16
    // lands on row startRow + 1, column 1.
    const int cell = startColumn - 1 + static_cast<int>(k);
    c.InfoViewerRow = startRow + cell / 16;
    c.InfoViewerCol = cell % 16 + 1;
    // A cell that names no byte is skipped, and the remaining characters are still written.
    if (uint8_t* byte = SelectedByte(ctx.controls, ctx.state, ctx.images))
      *byte = static_cast<uint8_t>(text[k]);
  }
  // The selection is put back so that the next edit starts at the same cell.
  c.InfoViewerRow = startRow;
  c.InfoViewerCol = startColumn;
  RebuildInformationView(ctx);
}

void FillIn0x001Click(Context& ctx) {
  FillSelected(ctx, 0x00);
}

void PopF0xFFClick(Context& ctx) {
  FillSelected(ctx, 0xFF);
}

}  // namespace quorlin
