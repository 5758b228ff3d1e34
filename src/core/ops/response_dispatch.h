#pragma once
// Every frame of a connected channel ends here: progress reports of a
// programmer that works on its own, and the answers to the channel's step.

#include <cstdint>
#include <span>

namespace quorlin {

struct Context;

// Decodes the frame into the channel's PacketBuf. A frame that does not
// decode ends a running chain with 0x20 (and is dropped when no step waits);
// a progress report is counted whatever the
// step; any other reply goes to the handler of the channel's StepState, but
// only when it answers the command that step sent (else it is dropped).
void DispatchResponse(Context& ctx, int channel, std::span<const uint8_t> rawFrame);

}  // namespace quorlin
