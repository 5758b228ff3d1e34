#pragma once
// The system's 16-bit packet check and its byte sum. Both also serve as the
// "CRC" and "ACC" checksums of images and files.

#include <cstdint>
#include <optional>
#include <span>

namespace quorlin {

// Bytes data[first..last] inclusive; nothing for a range beyond 0xFFFFFF, with
// last < first, or reaching past the end of data, so that a caller can tell
// an invalid range from a real sum of 0.
[[nodiscard]] std::optional<uint16_t> Crc16Of(std::span<const uint8_t> data, uint32_t first, uint32_t last);
[[nodiscard]] std::optional<uint32_t> AccSumOf(std::span<const uint8_t> data, uint32_t first, uint32_t last);

// The same, with 0 for an invalid range: the value packets, blocks and the
// shown checksums carry for it.
[[nodiscard]] inline uint16_t Crc16(std::span<const uint8_t> data, uint32_t first, uint32_t last) {
  return Crc16Of(data, first, last).value_or(0);
}
[[nodiscard]] inline uint32_t AccSum(std::span<const uint8_t> data, uint32_t first, uint32_t last) {
  return AccSumOf(data, first, last).value_or(0);
}

}  // namespace quorlin
