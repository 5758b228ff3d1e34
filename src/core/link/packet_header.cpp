#include "link/packet_header.h"

#include <algorithm>

#include "app/context.h"
#include "link/byte_order.h"
#include "link/send_packet.h"

namespace quorlin {

std::optional<std::span<uint8_t>> BeginPacket(Context& ctx, int channel, uint8_t code, uint16_t parameter,
                                              size_t payloadLength) {
  if (channel < 0 || channel >= kChannelCount) return std::nullopt;
  if (payloadLength > kMaxPayloadSize) return std::nullopt;
  std::span<uint8_t> packet(ctx.channels[channel].PacketBuf);
  packet[0] = code;
  PutLe16(packet, 1, parameter);
  packet[3] = ctx.state.PacketTag;
  packet[4] = ctx.state.FamilyCode;
  packet[5] = ctx.state.ChipVariant;
  PutLe16(packet, 6, static_cast<uint16_t>(payloadLength));
  const auto payload = packet.subspan(kPacketHeaderSize, payloadLength);
  std::fill(payload.begin(), payload.end(), uint8_t{0});
  return payload;
}

bool FinishPacket(Context& ctx, int channel, size_t payloadLength) {
  return SendPacket(ctx, channel, kPacketHeaderSize + payloadLength);
}

}  // namespace quorlin
