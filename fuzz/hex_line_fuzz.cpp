// One Intel HEX line, after a byte that chooses the chip.
#include <string_view>

#include "fuzz_support.h"
#include "image/hex_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  if (size == 0) return 0;
  const AppState chip = fuzz::ChipFor(data[0]);
  ReaderState reader;
  // Two lines from the same input: the second sees the bases the first set.
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = line.find('\n');
  ParseHexLine(line.substr(0, cut), reader, ImageTarget{chip, fuzz::FuzzImages()});
  if (cut != std::string_view::npos)
    ParseHexLine(line.substr(cut + 1), reader, ImageTarget{chip, fuzz::FuzzImages()});
  return 0;
}
