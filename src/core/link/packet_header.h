#pragma once
// The common command header: code, parameter word, PacketTag, FamilyCode,
// ChipVariant, payload length. Builders start every packet here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "state/channel.h"
#include "wire/framing.h"
#include "wire/protocol.h"

namespace quorlin {

struct AppState;

// The largest payload whose packet and check fit PacketBuf.
inline constexpr size_t kMaxPayloadSize = kPacketBufSize - kPacketHeaderSize - kPacketCheckSize;
static_assert(kMaxPayloadSize <= 0xFFFF, "the length field is 16 bits");

// Writes the common header into the channel's PacketBuf and returns its
// payload area of payloadLength bytes, zeroed; nothing when the channel does
// not exist or the packet with its check would not fit.
[[nodiscard]] std::optional<std::span<uint8_t>> BeginPacket(ChannelTable& channels, int channel,
                                                            const AppState& state, uint8_t code,
                                                            uint16_t parameter, size_t payloadLength);

// Sends the packet that BeginPacket started, payloadLength bytes of payload.
[[nodiscard]] bool FinishPacket(ChannelTable& channels, int channel, size_t payloadLength);

}  // namespace quorlin
