#pragma once
// The fields of an operation parameter block as the device reads them: the
// memory ranges a command names and the options that steer it.

#include <cstdint>
#include <span>

#include "wire/protocol.h"

namespace quorlin::sim {

struct ParamFields {
  uint8_t InfoSegCount = 0;
  uint8_t FamilyCode = 0;
  uint8_t ChipVariant = 0;
  uint8_t OptFlags = 0;
  uint16_t FlashSizeKB = 0;
  uint16_t InfoFlashSize = 0;  // MSPM0: data flash bytes
  uint32_t MainFlashStart = 0;
  uint32_t InfoFlashStart = 0;
  uint8_t IfaceFlags = 0;
  uint8_t FuseMode = 0;
  uint8_t EraseAreas = 0;
  uint8_t FamilyFlags = 0;
  uint16_t BslFlashStart = 0;
  uint16_t BslFlashEnd = 0;
  uint32_t MainFlashEnd = 0;
  uint32_t ReadAddress = 0;  // bytes 48-51 of a read-at-address command
  uint16_t ReadLength = 0;   // bytes 52-53 of a read-at-address command

  bool IsMspm0() const;
  // Information memory (MSP430) or NONMAIN (MSPM0) size in bytes.
  uint32_t InfoBytes() const { return uint32_t{InfoSegCount} * kInfoSegmentSize; }
  bool EraseInfo() const { return (EraseAreas & kEraseAreasAll) != 0; }
  bool EraseBsl() const { return (EraseAreas & kEraseAreasBsl) != 0; }
  // The last information byte that erasing and programming may change: the
  // protected segment only when FamilyFlags allows it.
  uint32_t InfoChangeableLast() const;
  bool NonmainEnabled() const { return (FamilyFlags & kFamilyNonmainEnable) != 0; }
};

// Reads the first kParamBlockSize bytes of block.
ParamFields ReadParamFields(std::span<const uint8_t> block);

}  // namespace quorlin::sim
