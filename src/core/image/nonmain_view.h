#pragma once
// The NONMAIN view as data: the rows and cells InfoViewer shows while an MSPM0
// is chosen, computed when the grid asks for them.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "image/images.h"

namespace quorlin {

struct AppState;
struct Context;

// One grid row: the address cell, 16 byte cells and the text column.
struct HexViewRow {
  std::string Address;
  std::array<std::string, kImageRowSize> Cells;
  std::string Text;
};

// InfoSegCount x 8 rows of 16 bytes, never more than NonmainImage holds.
int NonmainViewRowCount(const AppState& state);

// Row `row` (0-based): address "0x%0.8x" of InfoFlashStart + 16 x row, then
// NonmainImage bytes 16 x row to 16 x row + 15. An empty row for a row number
// outside NonmainViewRowCount.
HexViewRow NonmainViewRow(const Context& ctx, int row);

// Two upper-case hex digits per byte cell.
std::string HexByteCell(uint8_t value);
// The text column: bytes 0x20 to 0x7F as themselves, every other byte as '.'.
std::string HexRowText(std::span<const uint8_t, kImageRowSize> bytes);

}  // namespace quorlin
