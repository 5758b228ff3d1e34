/*
 * BeginPacket writes the header and returns a zeroed payload for the builder to fill. FinishPacket
 * then sends header plus payload from the same PacketBuf, so both calls must name the same channel
 * and payload length.
 */
#include "link/packet_header.h"

#include <algorithm>

#include "link/send_packet.h"
#include "state/app_state.h"
#include "wire/byte_order.h"

namespace quorlin {

std::optional<std::span<uint8_t>> BeginPacket(ChannelTable& channels, int channel, const AppState& state,
                                              uint8_t code, uint16_t parameter, size_t payloadLength) {
  // Both checks run before any byte is written, so a refused packet leaves PacketBuf as it was.
  if (!ValidChannel(channel)) return std::nullopt;
  if (payloadLength > kMaxPayloadSize) return std::nullopt;
  std::span<uint8_t> packet(channels[channel].PacketBuf);
  packet[header::kCode] = code;
  PutLe16(packet, header::kParameter, parameter);
  packet[header::kTag] = state.PacketTag;
  packet[header::kFamilyCode] = state.FamilyCode;
  packet[header::kChipVariant] = state.ChipVariant;
  PutLe16(packet, header::kLength, static_cast<uint16_t>(payloadLength));
  const auto payload = packet.subspan(kPacketHeaderSize, payloadLength);
  // Zeroing the payload here means builders write only their nonzero fields.
  std::fill(payload.begin(), payload.end(), uint8_t{0});
  return payload;
}

bool FinishPacket(ChannelTable& channels, int channel, size_t payloadLength) {
  return SendPacket(channels, channel, kPacketHeaderSize + payloadLength);
}

}  // namespace quorlin
