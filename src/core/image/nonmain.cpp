/*
 * Builds and maintains the MSPM0 NONMAIN image. NonmainDefaults erases the buffer and lays down
 * the byte runs of the chip's name group. PutReadProtectionRequest rewrites the two policy words
 * at bytes 4 to 7. SealNonmainCrcs stores the CRC32 of the BCR block and, when the device reaches
 * it, of the BSL configuration block. Each CRC covers the bytes from its block's start up to its
 * own field, so storing the field does not change the value it seals. Bytes changed after sealing
 * leave stale CRCs until the image is sealed again.
 */
#include "image/nonmain.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "image/checksums.h"
#include "state/app_state.h"
#include "wire/byte_order.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

// One run of default bytes at an offset of NonmainImage; the offset plus the run's length must
// stay inside the buffer.
struct DefaultBytes {
  uint32_t Offset;
  std::initializer_list<uint8_t> Bytes;
};

const DefaultBytes kGroupLDefaults[] = {
    {0x00, {0x01, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0x14, {0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA}},
    {0x1A, {0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA}},
    {0x20, {0xBB, 0xAA, 0xBB, 0xAA}},
    {0x86, {0xBB, 0xAA}},
    {0xB4, {0x85, 0x9D, 0xD1, 0x80}},
    {0x100, {0x01, 0x00, 0x00, 0x00, 0x17, 0x02, 0x18, 0x02, 0x01, 0x03, 0x02, 0x03, 0x93, 0x12, 0xFF, 0xFF}},
    {0x150, {0xFF, 0xFF, 0xFF, 0xFF, 0x48, 0x00, 0x95, 0xDE}},
};

const DefaultBytes kGroupCDefaults[] = {
    {0x00, {0x03, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA}},
    {0x5C, {0xDF, 0xFC, 0x40, 0x45}},
};

const DefaultBytes kGroupGAndOtherDefaults[] = {
    {0x00, {0x01, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0x1E, {0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA}},
    {0x5C, {0xC3, 0xDA, 0x79, 0x18}},
    {0x100, {0x01, 0x00, 0x00, 0x00, 0x17, 0x02, 0x18, 0x02, 0x01, 0x03, 0x02, 0x03, 0x93, 0x12, 0xFF, 0xFF}},
    {0x150, {0xFF, 0xFF, 0xFF, 0xFF, 0x48, 0x00, 0x95, 0xDE}},
};

// Written over the G-and-other defaults for group G only.
const DefaultBytes kGroupGOnlyDefaults[] = {
    {0x100, {0x01, 0x00, 0x00, 0x00, 0x16, 0x02, 0x15, 0x02, 0x01, 0x03, 0x02, 0x03, 0xA8, 0x12, 0xFF, 0xFF}},
    {0x154, {0x16, 0xF4, 0x7D, 0x0F}},
};

// Runs are copied in table order, so a later run overwrites an earlier one at the same offsets.
void WriteDefaults(Images& images, std::span<const DefaultBytes> defaults) {
  for (const DefaultBytes& d : defaults)
    std::copy(d.Bytes.begin(), d.Bytes.end(), images.NonmainImage.begin() + d.Offset);
}

}  // namespace

uint32_t BlockCrc(std::span<const uint8_t> image, uint32_t first, uint32_t crcField) {
  // Crc32Ti receives the last byte inclusively, so a BCR field at 0x5C covers bytes 0x00 to 0x5B.
  return Crc32Ti(image, first, crcField - 1);
}

void PutReadProtectionRequest(std::span<uint8_t> nonmain, bool readProtect) {
  // Read protection sets both bytes of the first word to 0xFF; otherwise they become BB then AA,
  // the little-endian form of 0xAABB. The second word is always set to enabled.
  nonmain[kSwdPolicyWordOffset] = readProtect ? kSwdReadProtectByte : kSwdAccessEnabledLow;
  nonmain[kSwdPolicyWordOffset + 1] = readProtect ? kSwdReadProtectByte : kSwdAccessEnabledHigh;
  nonmain[kSecondPolicyWordOffset] = kSwdAccessEnabledLow;
  nonmain[kSecondPolicyWordOffset + 1] = kSwdAccessEnabledHigh;
}

NonmainGroup NonmainGroupOfName(const std::string& chipName) {
  if (chipName.starts_with("MSPM0L122") || chipName.starts_with("MSPM0L222")) return NonmainGroup::L;
  if (chipName.starts_with("MSPM0C")) return NonmainGroup::C;
  if (chipName.starts_with("MSPM0G")) return NonmainGroup::G;
  return NonmainGroup::Other;
}

uint32_t BcrCrcFieldOffset(const ChipMap& state) {
  return (state.ChipVariant & 0x80) ? kBcrCrcFieldOffsetGroupL : kBcrCrcFieldOffset;
}

uint32_t NonmainLastOffset(const ChipMap& state) {
  // Inverted bounds fall back to the whole buffer; otherwise a 0x200-byte region gives 0x1FF,
  // capped at the buffer's last offset.
  if (state.InfoFlashEnd < state.InfoFlashStart) return kNonmainImageSize - 1;
  return std::min(state.InfoFlashEnd - state.InfoFlashStart, kNonmainImageSize - 1);
}

void NonmainDefaults(Images& images, const std::string& chipName) {
  images.NonmainImage.fill(0xFF);
  switch (NonmainGroupOfName(chipName)) {
    case NonmainGroup::L:
      WriteDefaults(images, kGroupLDefaults);
      break;
    case NonmainGroup::C:
      WriteDefaults(images, kGroupCDefaults);
      break;
    case NonmainGroup::G:
      WriteDefaults(images, kGroupGAndOtherDefaults);
      // Group G first takes the shared runs, then its own runs replace the block at 0x100 and the
      // four bytes at 0x154.
      WriteDefaults(images, kGroupGOnlyDefaults);
      break;
    case NonmainGroup::Other:
      WriteDefaults(images, kGroupGAndOtherDefaults);
      break;
  }
}

void SealNonmainCrcs(const ChipMap& state, std::span<uint8_t> image) {
  // An image shorter than kNonmainImageSize is left unchanged.
  if (image.size() < kNonmainImageSize) return;
  const uint32_t bcrField = BcrCrcFieldOffset(state);
  PutLe32(image, bcrField, BlockCrc(image, 0, bcrField));
  // With 128-byte segments, two segments end at 0x100, where the BSL configuration block begins,
  // so its CRC is stored only when more segments exist.
  if (state.InfoSegCount > 2)
    PutLe32(image, kBslCfgCrcFieldOffset, BlockCrc(image, kBslCfgFirst, kBslCfgCrcFieldOffset));
}

}  // namespace quorlin
