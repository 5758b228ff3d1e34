/*
 * Builds the NONMAIN hex grid on demand. NonmainViewRowCount bounds the row numbers, and
 * NonmainViewRow takes 16 bytes of NonmainImage for each row, labels the row from InfoFlashStart,
 * and renders it with HexByteCell and HexRowText.
 */
#include "image/nonmain_view.h"

#include <algorithm>

#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {

int NonmainViewRowCount(const AppState& state) {
  // InfoSegCount 2 gives 16 rows; the cap keeps every row inside NonmainImage.
  return static_cast<int>(std::min<uint32_t>(state.InfoSegCount * 8u, kNonmainImageSize / kImageRowSize));
}

HexViewRow NonmainViewRow(const Context& ctx, int row) {
  if (row < 0 || row >= NonmainViewRowCount(ctx.state)) return {};
  // Row 3 starts at offset 48, so its label is InfoFlashStart + 0x30.
  const uint32_t offset = static_cast<uint32_t>(row) * kImageRowSize;
  const std::span<const uint8_t, kImageRowSize> bytes(ctx.images.NonmainImage.data() + offset, kImageRowSize);
  HexViewRow result;
  result.Address = Format("0x%08X", static_cast<unsigned>(ctx.state.InfoFlashStart + offset));
  for (size_t i = 0; i < kImageRowSize; ++i) result.Cells[i] = HexByteCell(bytes[i]);
  result.Text = HexRowText(bytes);
  return result;
}

std::string HexByteCell(uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // 0xA7 gives 'A' from the high nibble 10 and '7' from the low nibble.
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string HexRowText(std::span<const uint8_t, kImageRowSize> bytes) {
  std::string text;
  for (uint8_t b : bytes) text.push_back(b >= 0x20 && b <= 0x7F ? static_cast<char>(b) : '.');
  return text;
}

}  // namespace quorlin
