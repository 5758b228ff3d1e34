#pragma once
// What an image does to the chip's locks once it is written: the JTAG lock
// key of the FR2x/FR4x parts in the main image, and the MSPM0 boot
// configuration record at the start of NONMAIN, decoded field by field.

#include <cstdint>
#include <span>

#include "state/app_state.h"

namespace quorlin {

// The FR2x/FR4x JTAG lock key (55 55 55 55 at 0xFF80) is in the main image.
bool HasKeyLockSignature(std::span<const uint8_t> mainImage);

// Where the boot configuration record keeps its fields.
enum class BootLayout { G, C, L };

// An access field: 0xAABB enabled, 0xCCDD enabled behind a password, any other value disabled.
enum class Access { Enabled, Password, Disabled };

struct BootConfig {
  BootLayout Layout = BootLayout::G;
  Access DebugAccess = Access::Enabled;
  Access SwdPort = Access::Enabled;
  Access Bootloader = Access::Enabled;
  Access MassErase = Access::Enabled;
  Access FactoryReset = Access::Enabled;
  bool WriteProtectPermanent = false;  // NONMAIN can never be written again
  // Some way back remains: the chip can still be erased, reprogrammed or debugged.
  bool Recoverable = true;
};

// L for the L122x/L222x parts (ChipVariant bit 7), C for "MSPM0C…", G for every other MSPM0.
BootLayout BootLayoutOf(const ChipMap& state);

// Decodes the record at the start of nonmain; bytes past its end read as erased.
BootConfig DecodeBootConfig(std::span<const uint8_t> nonmain, BootLayout layout);

const char* BootLayoutName(BootLayout layout);
// "enabled", "password" or "disabled".
const char* AccessName(Access access);

}  // namespace quorlin
