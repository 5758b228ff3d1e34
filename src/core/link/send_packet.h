#pragma once

#include <cstddef>

#include "state/channel.h"

namespace quorlin {

// The n-byte packet (header and payload) is in the channel's PacketBuf: append
// its Crc16, frame it into TxFrameBuf and queue it on the channel's port. The
// bytes received so far are dropped, and the command's code and parameter word
// are kept as the ones its reply must carry. False when the port refused the
// bytes or the packet does not fit.
[[nodiscard]] bool SendPacket(ChannelTable& channels, int channel, size_t n);

}  // namespace quorlin
