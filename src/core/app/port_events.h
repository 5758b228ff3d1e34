#pragma once
// What a channel's serial port reports, on the UI thread: received bytes,
// line errors and the loss of the port.

#include <cstdint>
#include <span>

namespace quorlin {

struct Context;

// Appends the bytes to the channel's receive buffer, restarts its time-out and
// hands every complete frame on in arrival order: to discovery while the
// channel is not connected, to response handling once it is (tested for every
// frame). The bytes need only live for the call.
void OnReceiveData(Context& ctx, int channel, std::span<const uint8_t> bytes);

// A line error: the received bytes are dropped and a running step is no
// longer timed. Nothing is shown.
void OnReceiveError(Context& ctx, int channel, uint32_t errorMask);

// The port was lost: close it, unlink the channel and take its entry out of
// the port list.
void OnRequestHangup(Context& ctx, int channel);

}  // namespace quorlin
