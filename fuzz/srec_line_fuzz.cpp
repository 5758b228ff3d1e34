// One S-record line, after a byte that chooses the chip.
#include <string_view>

#include "fuzz_support.h"
#include "image/srec_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  if (size == 0) return 0;
  const AppState chip = fuzz::ChipFor(data[0]);
  ReaderState reader;
  ParseSRecLine(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), reader,
                ImageTarget{chip, fuzz::FuzzImages()});
  return 0;
}
