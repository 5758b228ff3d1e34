#include "link/packet_header.h"

#include <algorithm>

#include "link/send_packet.h"
#include "state/context.h"
#include "wire/byte_order.h"

namespace quorlin {

std::optional<std::span<uint8_t>> BeginPacket(Context& ctx, int channel, uint8_t code, uint16_t parameter,
                                              size_t payloadLength) {
  if (!ValidChannel(channel)) return std::nullopt;
  if (payloadLength > kMaxPayloadSize) return std::nullopt;
  std::span<uint8_t> packet(ctx.channels[channel].PacketBuf);
  packet[header::kCode] = code;
  PutLe16(packet, header::kParameter, parameter);
  packet[header::kTag] = ctx.state.PacketTag;
  packet[header::kFamilyCode] = ctx.state.FamilyCode;
  packet[header::kChipVariant] = ctx.state.ChipVariant;
  PutLe16(packet, header::kLength, static_cast<uint16_t>(payloadLength));
  const auto payload = packet.subspan(kPacketHeaderSize, payloadLength);
  std::fill(payload.begin(), payload.end(), uint8_t{0});
  return payload;
}

bool FinishPacket(Context& ctx, int channel, size_t payloadLength) {
  return SendPacket(ctx, channel, kPacketHeaderSize + payloadLength);
}

}  // namespace quorlin
