/*
 * Computes the CRC-32 forms and the main-flash checks for images and files. Both CRC-32 forms run
 * zlib's crc32 over an inclusive range [first, last] once it is checked against the buffer; the TI
 * form returns the complement. RecomputeMainChecksums takes the CRC-16, the accumulated sum and
 * the CRC-32 of the main flash range of MainImage and stores them in the AppState.
 */
#include "image/checksums.h"

#include <zlib.h>

#include <vector>

#include "state/app_state.h"
#include "state/images.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

bool InBuffer(std::span<const uint8_t> buffer, uint32_t first, uint32_t last) {
  // Refuses last < first as well, so the length last - first + 1 is only computed for a range that
  // holds at least one byte.
  return last >= first && last < buffer.size();
}

uint32_t StandardCrc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    // zlib takes lengths as uInt, so the buffer is fed in chunks of at most 1 GiB to keep each
    // length within range.
    const uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace

uint32_t Crc32Ti(std::span<const uint8_t> buffer, uint32_t first, uint32_t last) {
  if (!InBuffer(buffer, first, last)) return 0xFFFFFFFFu;
  return ~StandardCrc32(buffer.data() + first, static_cast<size_t>(last - first) + 1);
}

uint32_t Crc32File(std::span<const uint8_t> buffer, uint32_t first, uint32_t last) {
  if (!InBuffer(buffer, first, last)) return 0;
  return StandardCrc32(buffer.data() + first, static_cast<size_t>(last - first) + 1);
}

std::array<uint32_t, 256> Crc32MsbFirstTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i << 24;
    // Each byte is shifted left through bit 31, and the polynomial is folded in whenever a 1
    // leaves the top; entry 1 thus comes out as 0x04C11DB7 itself.
    for (int bit = 0; bit < 8; ++bit) v = (v & 0x80000000u) ? (v << 1) ^ 0x04C11DB7u : (v << 1);
    table[i] = v;
  }
  return table;
}

uint32_t BlankCrc32Calc(uint32_t kilobytes) {
  // With zero kilobytes there is no last index to pass, so this returns the value Crc32Ti gives an
  // empty range.
  if (kilobytes == 0) return 0xFFFFFFFFu;
  const std::vector<uint8_t> erased(static_cast<size_t>(kilobytes) * 1024, 0xFF);
  return Crc32Ti(erased, 0, static_cast<uint32_t>(erased.size() - 1));
}

MainFlashChecks MainFlashChecksOf(std::span<const uint8_t> main, const ChipMap& s) {
  return MainFlashChecks{.Crc16 = Crc16(main, s.MainFlashStart, s.MainFlashEnd),
                         .Acc32 = AccSum(main, s.MainFlashStart, s.MainFlashEnd),
                         .Crc32 = Crc32Ti(main, s.MainFlashStart, s.MainFlashEnd)};
}

void RecomputeMainChecksums(AppState& s, const Images& images) {
  const MainFlashChecks checks = MainFlashChecksOf(images.MainImage, s);
  s.MainCrc16 = checks.Crc16;
  s.ImageAcc32 = checks.Acc32;
  // Keeps the low 16 bits of the 32-bit sum, e.g. 0x0001F2A4 gives 0xF2A4.
  s.MainAcc16 = static_cast<uint16_t>(s.ImageAcc32);
  s.ImageCrc32 = checks.Crc32;
}

}  // namespace quorlin
