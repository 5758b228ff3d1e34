#pragma once
// The hex views as data: which image rows the grids MainViewer, InfoViewer
// (information flash, or NONMAIN on an MSPM0) and BSL_Viewer show, their row
// and cell texts computed when the grid asks for them, the rebuilds with their
// checksums and check boxes, and the editing commands of the information view.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "image/images.h"
#include "state/controls.h"

namespace quorlin {

struct ChipMap;
struct Context;

// One grid row: the address cell, 16 byte cells and the text column.
struct HexViewRow {
  std::string Address;
  std::array<std::string, kImageRowSize> Cells;
  std::string Text;
};

// Row `row` (from 0, below the header) of the view; an empty row outside it.
HexViewRow ViewRow(const Images& images, const HexView& view, int row);
// The header cell of grid column `column`: "  %X" of 0 to 15 over the byte
// columns 1 to 16, "Strings" over column 17, empty over the address.
std::string ViewHeaderCell(int column);

// Two upper-case hex digits per byte cell.
std::string HexByteCell(uint8_t value);
// The text column: bytes 0x20 to 0x7F as themselves, every other byte as '.'.
std::string HexRowText(std::span<const uint8_t, kImageRowSize> bytes);

// Puts `view` in place of `shown` and counts the rebuild.
void RebuildView(HexView& shown, HexView view);

// The NONMAIN view: InfoSegCount x 8 rows from InfoFlashStart, never more than
// NonmainImage holds.
HexView NonmainHexView(const ChipMap& state);

// MainViewer over MainImage from address first to last.
void ShowMainView(Controls& controls, uint32_t first, uint32_t last);
// The MSP430 information view with its checksums and check boxes; nothing
// when the chip has no information flash.
void ShowInfoView(Context& ctx);
// The BSL view; sets BslHasData and, from it, the BSL check boxes and page.
void ShowBslView(Context& ctx);
// The views after the image changed as a whole (a load or a read-back): main
// flash, then NONMAIN or information flash, and BSL for families 0x80 to 0x9F.
void ShowImageViews(Context& ctx);

}  // namespace quorlin
