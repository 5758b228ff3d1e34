#include "image/chip_coverage.h"

namespace quorlin {
namespace {

bool Within(uint32_t address, uint32_t first, uint32_t last) {
  return address >= first && address <= last;
}

}  // namespace

bool InChipMemory(const ChipMap& chip, uint32_t address) {
  if (Within(address, chip.MainFlashStart, chip.MainFlashEnd)) return true;
  if (chip.InfoSegCount != 0 && Within(address, chip.InfoFlashStart, chip.InfoFlashEnd)) return true;
  return !chip.IsMSPM0 && Within(address, chip.BslFlashStart, chip.BslFlashEnd);
}

void CoverBytes(ChipCoverage& coverage, const ChipMap& chip, uint32_t address, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = address + i;
    if (InChipMemory(chip, at)) {
      ++coverage.BytesInChip;
      coverage.LastWasOutside = false;
      continue;
    }
    // A range never wraps from the top of the address space to 0.
    const bool widens = coverage.LastWasOutside && at != 0 && at == coverage.LastOutside + 1;
    coverage.LastWasOutside = true;
    coverage.LastOutside = at;
    if (widens) {
      // Only a kept range can be widened; one past the limit is only counted.
      if (coverage.Outside.size() == coverage.OutsideRangeCount) coverage.Outside.back().End = at;
      continue;
    }
    ++coverage.OutsideRangeCount;
    if (coverage.Outside.size() < kMaxOutsideRangesKept) coverage.Outside.push_back({at, at});
  }
}

}  // namespace quorlin
