#pragma once
// A channel's receive buffer: the bytes its port delivers are appended and cut
// into raw frames, which are handed on in arrival order, one at a time.

#include <cstdint>
#include <functional>
#include <span>

namespace quorlin {

struct Channel;

using FrameHandler = std::function<void(std::span<const uint8_t> rawFrame)>;

// Appends the bytes to the channel's RxBuf and hands every complete frame to
// handOver. The bytes need only live for the call. Bytes that a nested event
// loop delivers while a frame is being handled wait in Pending and are cut
// after the current chunk. Bytes that can never become a frame that fits are
// dropped and counted in RxDroppedBytes.
void ReceiveBytes(Channel& ch, std::span<const uint8_t> bytes, const FrameHandler& handOver);

// Drops every received byte that is not yet cut into frames.
void ResetRx(Channel& ch);

}  // namespace quorlin
