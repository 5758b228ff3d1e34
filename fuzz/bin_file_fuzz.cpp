// The binary reader into destinations of every size up to 255 bytes.
#include <vector>

#include "fuzz_support.h"
#include "image/bin_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  if (size < 2) return 0;
  // The first byte sets the destination size, from 0 to 255 bytes; the remaining bytes form the
  // file.
  std::vector<uint8_t> destination(data[0]);
  std::FILE* file = fuzz::OpenBytes(data + 1, size - 1);
  if (file == nullptr) return 0;
  const BinReadResult result = ReadBinStream(file, "fuzz.bin", destination, true);
  std::fclose(file);
  uint32_t sum = 0;
  // The bytes read are the leading file bytes, so their 32-bit sum must equal the reader's Sum.
  for (size_t i = 0; i < result.BytesRead; ++i) sum += data[1 + i];
  // Traps on a count above the destination size, on nothing read into a non-empty destination, or
  // on a sum mismatch.
  if (result.BytesRead > destination.size() || (result.BytesRead == 0 && !destination.empty()) ||
      result.Sum != sum)
    __builtin_trap();
  return 0;
}
