/*
 * Writes and reads 16- and 32-bit values low byte first at a byte offset in a span. Each 32-bit
 * form splits into two 16-bit halves with the low half at offset, so 0x11223344 lands as 44 33 22
 * 11.
 */
#pragma once
// Little-endian fields of packets and blocks.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorlin {

// The span's operator[] checks no bounds, so callers must keep offset plus the width within the
// span.
inline void PutLe16(std::span<uint8_t> out, size_t offset, uint16_t value) {
  out[offset] = static_cast<uint8_t>(value);
  out[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void PutLe32(std::span<uint8_t> out, size_t offset, uint32_t value) {
  PutLe16(out, offset, static_cast<uint16_t>(value));
  PutLe16(out, offset + 2, static_cast<uint16_t>(value >> 16));
}

inline uint16_t GetLe16(std::span<const uint8_t> in, size_t offset) {
  return static_cast<uint16_t>(in[offset] | (in[offset + 1] << 8));
}

inline uint32_t GetLe32(std::span<const uint8_t> in, size_t offset) {
  return GetLe16(in, offset) | (static_cast<uint32_t>(GetLe16(in, offset + 2)) << 16);
}

}  // namespace quorlin
