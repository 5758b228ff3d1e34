#include "image/titxt_reader.h"

#include <cstring>
#include <utility>

#include "image/hex_digits.h"
#include "image/text_lines.h"

namespace quorlin {
namespace {

struct TiTxtState {
  uint32_t Position = 0;
  uint32_t Lowest = 0xFFFFFFFFu;
  uint32_t Sum = 0;
  bool NonmainSeen = false;
  ChipCoverage Coverage;
};

void ReadAddressLine(std::string_view digits, TiTxtState& state) {
  uint32_t position = 0;
  for (const char c : digits) position = position * 16 + HexDigitValue(c);
  state.Position = position;
  if (position < state.Lowest) state.Lowest = position;
}

void ReadDataLine(std::string_view text, TiTxtState& state, const ImageTarget& target) {
  // The line's first position chooses its image; on an MSPM0 a line outside
  // both regions is skipped whole: its bytes only count as outside the chip.
  const std::span<uint8_t> room = ImageRoomAt(target, state.Position, state.NonmainSeen);
  const bool skipped = room.empty() && target.Chip.IsMSPM0;
  const uint32_t first = state.Position;
  uint32_t count = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // A character without a partner at the end of the line makes no byte.
    if (i + 1 >= text.size()) break;
    const uint8_t byte = HexPairValue(text[i], text[i + 1]);
    i += 2;
    ++count;
    if (skipped) continue;
    state.Sum += byte;
    // Bytes past the end of the image are dropped, never written.
    if (count <= room.size()) room[count - 1] = byte;
    ++state.Position;
  }
  CoverBytes(state.Coverage, target.Chip, first, count);
}

}  // namespace

ReadResult ReadTiTxtStream(std::FILE* file, const std::string& name, const ImageTarget& target) {
  TiTxtState state;
  TextLineReader lines(file);
  TextLine line;
  while (lines.Next(line)) {
    // Only the line's length modulo 256 counts.
    const size_t length = line.Length % 256;
    if (length == 0) continue;
    const std::string_view text = line.Text.substr(0, length);
    size_t at = 0;
    while (at + 1 < length && text[at] == ' ') ++at;
    if (text[at] == 'q') break;
    if (text[at] == '@') {
      ReadAddressLine(text.substr(at + 1), state);
    } else {
      ReadDataLine(text.substr(at), state, target);
    }
  }
  ReadResult result;
  result.RangeStart = state.Lowest;
  result.RangeEnd = 0xFFFF;
  result.Sum = state.Sum;
  result.NonmainSeen = state.NonmainSeen;
  result.Coverage = std::move(state.Coverage);
  if (lines.Failed()) result.Error = "Cannot read file " + name + ": " + std::strerror(lines.ErrorNumber());
  return result;
}

ReadResult LoadTiTxtFile(const std::string& path, const ImageTarget& target) {
  return ReadFileWith(path, [&](std::FILE* file) { return ReadTiTxtStream(file, path, target); });
}

}  // namespace quorlin
