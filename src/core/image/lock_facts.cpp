/*
 * Reads lock-related facts from image bytes: whether the FR2x/FR4x key sits in the main image, and
 * the MSPM0 boot configuration fields in NONMAIN. BootLayoutOf picks a field table.
 * DecodeBootConfig reads each field of that table as a little-endian word and turns it into an
 * Access. From those values it then derives whether write protection is permanent and whether the
 * chip can still be recovered.
 */
#include "image/lock_facts.h"

#include <algorithm>
#include <optional>

#include "wire/protocol.h"

namespace quorlin {
namespace {

constexpr uint16_t kAccessEnabled = 0xAABB;
constexpr uint16_t kAccessPassword = 0xCCDD;

// Field offsets of one layout; a field the layout lacks is absent (reads disabled).
struct BootFields {
  uint32_t DebugAccess;
  uint32_t SwdPort;
  std::optional<uint32_t> Bootloader;
  std::optional<uint32_t> MassErase;
  uint32_t FactoryReset;
  uint32_t WriteProtect;
};

constexpr uint32_t kDebugAccess = 0x04;
constexpr uint32_t kSwdPort = 0x06;
constexpr BootFields kFieldsG{kDebugAccess, kSwdPort, 0x1E, 0x20, 0x22, 0x4C};
// The C layout has no bootloader or mass-erase field, so both of those always decode as disabled.
constexpr BootFields kFieldsC{kDebugAccess, kSwdPort, std::nullopt, std::nullopt, 0x08, 0x0A};
constexpr BootFields kFieldsL{kDebugAccess, kSwdPort, 0x1E, 0x20, 0x22, 0x14};
// Static write protection for ever: groups G and C store this code.
constexpr uint16_t kWriteProtectForever = 0xFFFE;

uint16_t Word(std::span<const uint8_t> nonmain, uint32_t offset) {
  // Bytes past the span read as 0xFF, so a field beyond it is 0xFFFF, which AccessOf treats as
  // disabled.
  const auto byte = [&](uint32_t at) { return at < nonmain.size() ? nonmain[at] : uint8_t{0xFF}; };
  return static_cast<uint16_t>(byte(offset) | byte(offset + 1) << 8);
}

Access AccessOf(uint16_t code) {
  if (code == kAccessEnabled) return Access::Enabled;
  if (code == kAccessPassword) return Access::Password;
  return Access::Disabled;
}

Access FieldAccess(std::span<const uint8_t> nonmain, std::optional<uint32_t> offset) {
  return offset ? AccessOf(Word(nonmain, *offset)) : Access::Disabled;
}

}  // namespace

bool HasKeyLockSignature(std::span<const uint8_t> mainImage) {
  if (mainImage.size() < kKeyLockAddress + kKeyLockSize) return false;
  return std::all_of(mainImage.begin() + kKeyLockAddress, mainImage.begin() + kKeyLockAddress + kKeyLockSize,
                     [](uint8_t b) { return b == kKeyLockValue; });
}

BootLayout BootLayoutOf(const ChipMap& state) {
  // The variant bit is tested before the name, so an L part gets layout L whatever its name.
  if ((state.ChipVariant & kVariantMspm0L122) != 0) return BootLayout::L;
  if (state.ChipName.starts_with("MSPM0C")) return BootLayout::C;
  return BootLayout::G;
}

BootConfig DecodeBootConfig(std::span<const uint8_t> nonmain, BootLayout layout) {
  const BootFields& f = layout == BootLayout::C ? kFieldsC : layout == BootLayout::L ? kFieldsL : kFieldsG;
  BootConfig c;
  c.Layout = layout;
  c.DebugAccess = FieldAccess(nonmain, f.DebugAccess);
  c.SwdPort = FieldAccess(nonmain, f.SwdPort);
  c.Bootloader = FieldAccess(nonmain, f.Bootloader);
  c.MassErase = FieldAccess(nonmain, f.MassErase);
  c.FactoryReset = FieldAccess(nonmain, f.FactoryReset);
  const uint16_t protect = Word(nonmain, f.WriteProtect);
  // The L parts name only "not protected"; any other code is taken as protected for good.
  c.WriteProtectPermanent = layout == BootLayout::L ? protect != kAccessEnabled : protect == kWriteProtectForever;
  const auto off = [](Access a) { return a == Access::Disabled; };
  const bool noPort = off(c.SwdPort) && off(c.Bootloader);
  const bool noDebugNoErase =
      off(c.DebugAccess) && off(c.FactoryReset) && off(c.MassErase) && off(c.Bootloader);
  // On layout C the bootloader is always disabled, so a disabled SwdPort alone makes the chip
  // unrecoverable.
  c.Recoverable = !c.WriteProtectPermanent && !noPort && !noDebugNoErase;
  return c;
}

const char* BootLayoutName(BootLayout layout) {
  // The array is indexed by the enum's value, so the names must stay in G, C, L order.
  static constexpr const char* kNames[] = {"G", "C", "L"};
  return kNames[static_cast<size_t>(layout)];
}

const char* AccessName(Access access) {
  // The array is indexed by the enum's value, so the names must keep the order Enabled, Password,
  // Disabled.
  static constexpr const char* kNames[] = {"enabled", "password", "disabled"};
  return kNames[static_cast<size_t>(access)];
}

}  // namespace quorlin
