/*
 * Sends the identity requests of a search once its ports have settled, and judges each identity
 * reply. SearchTick counts the settle ticks in DiscoveryState down and, on the tick that reaches
 * zero, sends an identity request on every open port. HandleIdentityReply decodes a frame into the
 * channel's PacketBuf and passes it to CheckIdentity, first against the expected model and then
 * against the upgrade model. The result marks the channel linked, hands a reopened port to
 * AnnounceReplug, or marks the channel not found.
 */
#include "link/port_discovery.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "link/channels.h"
#include "link/command_packets.h"
#include "link/replug.h"
#include "state/context.h"
#include "wire/byte_order.h"
#include "wire/framing.h"

namespace quorlin {

void SearchTick(ChannelTable& channels, DiscoveryState& discovery) {
  // Zero means no search is waiting. Otherwise the count drops once per tick, and only the tick
  // that brings it to zero sends; with kSearchSettleTicks of 2, the requests go on the second tick
  // after the ports opened.
  if (discovery.SearchSettleTicks == 0 || --discovery.SearchSettleTicks != 0) return;
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = channels[k];
    // A request the port refuses leaves the channel unanswered, as a silent programmer would.
    if (ch.Port != nullptr && ch.Port->IsOpen()) std::ignore = IdentifyRequest(channels, k);
  }
}

uint8_t CheckIdentity(std::span<const uint8_t> packet, std::string_view model, size_t offset,
                      ModelText& text) {
  // A packet shorter than a header, or one that does not begin with the identity signature, is no
  // identity reply.
  if (packet.size() < kPacketHeaderSize ||
      !std::equal(kIdentitySignature.begin(), kIdentitySignature.end(), packet.begin()))
    return kNotAnIdentityReply;
  const size_t n = GetLe16(packet, header::kLength);
  if (n == 0) return kNotAnIdentityReply;
  // The text ends at its first byte outside 0x20..0x7F, at n + 1 bytes, or
  // where the packet ends, whichever comes first.
  const size_t end = std::min(packet.size(), offset + n + 1);
  size_t length = 0;
  for (size_t i = offset; i < end && packet[i] >= 0x20 && packet[i] < 0x80; ++i) ++length;
  const char* reply = length == 0 ? "" : reinterpret_cast<const char*>(packet.data() + offset);
  // The reply text must begin with the model name; a longer text, the model followed by more
  // characters, still matches.
  if (length < model.size() || std::string_view(reply, model.size()) != model) return kModelMismatch;
  // A text longer than 127 characters is cut so the NUL still fits in the 128-byte ModelText.
  const size_t kept = std::min(length, text.size() - 1);
  std::memcpy(text.data(), reply, kept);
  text[kept] = '\0';
  return kIdentityAccepted;
}

IdentityOutcome HandleIdentityReply(Context& ctx, int channel, std::span<const uint8_t> rawFrame) {
  if (!ValidChannel(channel)) return IdentityOutcome::Ignored;
  Channel& ch = ctx.channels[channel];
  const DecodeResult decoded = DecodeFrame(rawFrame, ch.PacketBuf);
  if (decoded.Result != kResultOk) return IdentityOutcome::Ignored;
  const std::span<const uint8_t> packet(ch.PacketBuf.data(), decoded.Length);
  ModelText text{};
  if (CheckIdentity(packet, kExpectedModel, kIdentityTextOffset, text) == kIdentityAccepted) {
    AppState& s = ctx.state;
    // Accepted: the channel leaves any step, counts as connected and found, and keeps the reply
    // text as its identity and as the model shown.
    ch.StepState = kStepIdle;
    ch.Connected = 1;
    ch.ProgrammerFound = 1;
    s.ModelText = text;
    ch.Identity = text.data();
    // A port reopened by ReplugTick is announced as found again rather than counted here;
    // AnnounceReplug decides whether DevicesFound grows.
    if (ch.Replugged) {
      AnnounceReplug(ctx, channel);
      return IdentityOutcome::FoundAgain;
    }
    ++s.DevicesFound;
    PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                       std::string("Found Device : ") + text.data() + "!");
    return IdentityOutcome::Connected;
  }
  // The upgrade model is tried only after the expected one fails, and the channel's flags are left
  // as they were.
  if (CheckIdentity(packet, kUpgradeModel, kIdentityTextOffset, text) == kIdentityAccepted)
    return IdentityOutcome::UpgradeModel;
  // Any other reply unlinks the channel and posts the not-found text.
  ch.Connected = 0;
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, PickText(ctx, TextId::DeviceNotFound));
  return IdentityOutcome::NotFound;
}

}  // namespace quorlin
