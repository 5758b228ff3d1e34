#pragma once
// The 32-bit checksums of images and files and the main-flash checksum update.

#include <array>
#include <cstdint>
#include <span>

namespace quorlin {

struct AppState;
struct ChipMap;
struct Images;

// CRC-32/JAMCRC ("CRC32(TI)"): the complement of the standard CRC-32.
// 0xFFFFFFFF for an empty range (last < first) or one past the end of buffer.
uint32_t Crc32Ti(std::span<const uint8_t> buffer, uint32_t first, uint32_t last);
// The standard CRC-32; 0 for an empty range.
uint32_t Crc32File(std::span<const uint8_t> buffer, uint32_t first, uint32_t last);

// The most-significant-bit-first table of polynomial 0x04C11DB7, built by rule.
std::array<uint32_t, 256> Crc32MsbFirstTable();

// Crc32Ti over kilobytes x 1024 bytes of 0xFF.
uint32_t BlankCrc32Calc(uint32_t kilobytes);

// The checks of the main flash range [MainFlashStart, MainFlashEnd] of a main
// image: MainImage itself, or a copy of it that differs in a few bytes.
struct MainFlashChecks {
  uint16_t Crc16 = 0;
  uint32_t Acc32 = 0;
  uint32_t Crc32 = 0;
};
MainFlashChecks MainFlashChecksOf(std::span<const uint8_t> main, const ChipMap& state);

// MainCrc16, MainAcc16, ImageAcc32 and ImageCrc32 over the main flash range.
void RecomputeMainChecksums(AppState& state, const Images& images);
}  // namespace quorlin
