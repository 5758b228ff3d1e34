#pragma once
// The PC's command set: each builder writes one command packet into the
// channel's PacketBuf and sends it. Every builder returns whether the port
// accepted the frame; a packet that cannot fit is refused and nothing is sent.

#include <cstdint>

namespace quorlin {

struct Context;

// The fixed identity request C0 A3 A5 35 C0 FF FF FF, written straight to the
// channel's port (no header, no check).
bool IdentifyRequest(Context& ctx, int channel);

// The fixed reset packet 8A 'R' 'E' 'S' 'T' A8, length 2, payload 00 00.
bool ResetProgrammer(Context& ctx, int channel);

}  // namespace quorlin
