#pragma once
// Frames on the wire: 0xC0, the packet with 0xC0/0xDB escaped, 0xC0, five 0xFF.
// The receive side cuts raw frames out of a byte stream, unescapes and checks them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "wire/protocol.h"

namespace quorlin {

inline constexpr uint8_t kFrameDelimiter = 0xC0;
inline constexpr uint8_t kFrameEscape = 0xDB;
inline constexpr uint8_t kEscapedDelimiter = 0xDC;
inline constexpr uint8_t kEscapedEscape = 0xDD;
inline constexpr size_t kFramePadding = 5;

// The frame of an m-byte packet never needs more than this.
constexpr size_t MaxFrameSize(size_t packetSize) {
  return 2 * packetSize + 2 + kFramePadding;
}

// Frames packet into out; returns the frame length, or 0 when packet is empty
// or out cannot hold the worst case for it.
[[nodiscard]] size_t EncodeFrame(std::span<const uint8_t> packet, std::span<uint8_t> out);

// Copies the next complete raw frame (both delimiters included) from stream,
// starting at pos, into out. Returns true with frameLength set and pos moved
// past the frame. A frame longer than out is consumed but only its first
// out.size() bytes are kept: they lack the closing delimiter, so decoding it
// reports a frame error instead of overrunning out.
[[nodiscard]] bool ExtractFrame(std::span<const uint8_t> stream, size_t& pos, std::span<uint8_t> out,
                                size_t& frameLength);

// Takes every complete raw frame out of buffer[0..count), hands each to the
// consumer in arrival order, moves what is left to the front and returns the
// new count. frameScratch receives each frame before it is handed on.
using FrameConsumer = std::function<void(std::span<const uint8_t> rawFrame)>;
[[nodiscard]] size_t DrainStream(std::span<uint8_t> buffer, size_t count, std::span<uint8_t> frameScratch,
                                 const FrameConsumer& consumer);

struct DecodeResult {
  uint8_t Result = kResultFrameError;
  size_t Length = 0;
};

// Unescapes one raw frame into packet. Never writes past packet.size(); a
// packet that would not fit is a frame error.
[[nodiscard]] DecodeResult DecodeFrame(std::span<const uint8_t> raw, std::span<uint8_t> packet);

// The result byte of a decoded reply of n bytes (n >= 8).
[[nodiscard]] uint8_t CheckPacket(std::span<const uint8_t> packet);

}  // namespace quorlin
