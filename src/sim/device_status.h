/*
 * Names the status bytes a simulated programmer answers with: an acknowledgement, read protection
 * and blank-check results, packet and checksum errors, unknown or failed commands, address and
 * chip mismatches, and fuse state. Each is a compile-time constant for the code that builds
 * replies.
 */
#pragma once
// The status bytes a simulated programmer answers with.

#include <cstdint>

namespace quorlin::sim {

inline constexpr uint8_t kStatusAck = 0x06;
inline constexpr uint8_t kStatusReadProtected = 0x10;
inline constexpr uint8_t kStatusNotBlank = 0x15;
inline constexpr uint8_t kStatusPacketError = 0x20;
inline constexpr uint8_t kStatusPacketCheckError = 0x23;
inline constexpr uint8_t kStatusUnknownCommand = 0x25;
inline constexpr uint8_t kStatusProgramVerifyError = 0x31;
inline constexpr uint8_t kStatusChecksumError = 0x34;
inline constexpr uint8_t kStatusWrongChip = 0x36;
inline constexpr uint8_t kStatusCommandFailed = 0x45;
inline constexpr uint8_t kStatusAddressOutOfRange = 0x55;
inline constexpr uint8_t kStatusChipTypeMismatch = 0x5F;
inline constexpr uint8_t kStatusFuseNotBlown = 0x63;
inline constexpr uint8_t kStatusFuseBlown = 0x65;

}  // namespace quorlin::sim
