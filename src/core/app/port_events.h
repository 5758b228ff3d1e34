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

// A line error: the received bytes are dropped, and a running step ends
// failed at once with a line naming the error.
void OnReceiveError(Context& ctx, int channel, uint32_t errorMask);

// The port was lost: close it, unlink the channel, take its port's entry out
// of the port list, say which channel and port were lost and end a running
// step failed at once.
void OnRequestHangup(Context& ctx, int channel);

}  // namespace quorlin
