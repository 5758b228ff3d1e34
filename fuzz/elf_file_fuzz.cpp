// Whole ELF files through the check and the placement. The first byte
// chooses the chip; every byte stored must come from a checked segment.
#include <vector>

#include "fuzz_support.h"
#include "image/elf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  if (size < 2) return 0;
  const AppState chip = fuzz::ChipFor(data[0]);
  const ElfFile elf = CheckElf(std::vector<uint8_t>(data + 1, data + size), chip.IsMSPM0 != 0);
  if (!elf.Usable()) return 0;
  uint64_t loadBytes = 0;
  for (const ElfSegment& segment : elf.Segments) {
    if (segment.Size == 0 || uint64_t{segment.Offset} + segment.Size > elf.Bytes.size()) __builtin_trap();
    loadBytes += segment.Size;
  }
  if (elf.Segments.empty() || loadBytes > elf.Bytes.size()) __builtin_trap();
  const ReadResult result = PlaceElfSegments(elf, ImageTarget{chip, fuzz::FuzzImages()});
  if (result.RangeStart > result.RangeEnd) __builtin_trap();
  return 0;
}
