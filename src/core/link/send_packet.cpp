/*
 * Completes, frames and queues a command packet built in a channel's PacketBuf, and records the
 * code and parameter its reply must carry.
 */
#include "link/send_packet.h"

#include "link/receive_path.h"
#include "wire/byte_order.h"
#include "wire/checks.h"

namespace quorlin {

bool SendPacket(ChannelTable& channels, int channel, size_t n) {
  if (!ValidChannel(channel)) return false;
  Channel& ch = channels[channel];
  // Two bytes past n must fit for the check: a 64-byte packet needs a PacketBuf of at least 66
  // bytes.
  if (n == 0 || n + 2 > ch.PacketBuf.size()) return false;
  const uint16_t check = Crc16(ch.PacketBuf, 0, static_cast<uint32_t>(n - 1));
  // The check is stored low byte first, right after the packet.
  ch.PacketBuf[n] = static_cast<uint8_t>(check & 0xFF);
  ch.PacketBuf[n + 1] = static_cast<uint8_t>(check >> 8);
  const size_t frameLength = EncodeFrame(std::span<const uint8_t>(ch.PacketBuf.data(), n + 2), ch.TxFrameBuf);
  if (frameLength == 0 || ch.Port == nullptr) return false;
  // Whatever arrived before this command answers an earlier one.
  ResetRx(ch);
  ch.AwaitedCode = ch.PacketBuf[header::kCode];
  ch.AwaitedParameter = GetLe16(ch.PacketBuf, header::kParameter);
  return ch.Port->Queue(ch.TxFrameBuf.data(), frameLength);
}

}  // namespace quorlin
