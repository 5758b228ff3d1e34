#pragma once
// The system's 16-bit packet check and its byte sum. Both also serve as the
// "CRC" and "ACC" checksums of images and files.

#include <cstdint>
#include <span>

namespace quorlin {

// Bytes data[first..last] inclusive. 0 for a range beyond 0xFFFFFF, with
// last < first, or reaching past the end of data.
uint16_t Crc16(std::span<const uint8_t> data, uint32_t first, uint32_t last);
uint32_t AccSum(std::span<const uint8_t> data, uint32_t first, uint32_t last);

}  // namespace quorlin
