#pragma once
// The rules that turn a chosen chip into its parameters in AppState, in two
// phases: the family rule when the chip is taken in the chip dialog, and the
// map completion when the name is applied (every family but the MSPM0 ones).
// A rule sets only the fields it names; the rest keep what the previous chip
// (or start-up) left.

#include <cstdint>

#include "wire/protocol.h"

namespace quorlin {

struct ChipMap;

// MSPM0 family codes: kFamilyMspm0 to its last code.
inline bool IsMspm0Family(uint8_t familyCode) {
  return (familyCode & kFamilyMspm0Mask) == kFamilyMspm0;
}

// Phase 1 over state.ChipName: FamilyCode := the series' code, ChipVariant :=
// the chip's list position, then the family's rule. Changes nothing and
// returns false when (series, chip) is no entry of the chip table. The NONMAIN
// defaults of an MSPM0 are the caller's (they need the images).
[[nodiscard]] bool ApplyFamilyRule(ChipMap& state, int series, int chip);

// Phase 2: BSL area, information and main maps, capability bits. An MSPM0 is
// complete after phase 1; for it this does nothing.
void CompleteChipMap(ChipMap& state);

// Whether the information flash option can be offered. Meaningful between the
// phases: it is InfoSegCount as phase 1 left it.
bool InfoOptionAvailable(const ChipMap& state);

// Bytes of one information segment of the family: the I2 family keeps its
// whole 1 KiB of information memory in its single segment.
uint32_t InfoSegmentBytes(uint8_t familyCode);

}  // namespace quorlin
