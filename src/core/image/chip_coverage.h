#pragma once
// Where the bytes of an object file land: in the chosen chip's memories, or
// outside them. A file whose data the chip cannot hold was meant for another
// chip; its outside ranges are named so the operator can see which.

#include <cstdint>
#include <vector>

#include "state/app_state.h"

namespace quorlin {

struct AddressRange {
  uint32_t Start = 0;
  uint32_t End = 0;
  bool operator==(const AddressRange&) const = default;
};

inline constexpr size_t kMaxOutsideRangesKept = 64;

struct ChipCoverage {
  uint32_t BytesInChip = 0;
  std::vector<AddressRange> Outside;  // the first kMaxOutsideRangesKept, in file order
  uint32_t OutsideRangeCount = 0;     // all of them
  // The last byte counted outside, so that the next one can widen its range.
  bool LastWasOutside = false;
  uint32_t LastOutside = 0;
};

// Whether address lies in the chip's main flash, its information flash (or
// NONMAIN) or, on an MSP430, its BSL area.
bool InChipMemory(const ChipMap& chip, uint32_t address);

// Counts count bytes from address, each inside the chip or outside; an outside
// byte right after the previous one widens that range.
void CoverBytes(ChipCoverage& coverage, const ChipMap& chip, uint32_t address, uint32_t count);

}  // namespace quorlin
