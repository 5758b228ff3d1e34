#pragma once
// Finding the programmers: the identity requests of a search and judging
// their replies. The port list and the find button are in ops/port_search.h.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "state/channel.h"
#include "wire/protocol.h"

namespace quorlin {

struct Context;
struct DiscoveryState;

inline constexpr std::string_view kExpectedModel = "Quorlin";
inline constexpr std::string_view kUpgradeModel = "Fenlix200XXX";
inline constexpr size_t kModelTextSize = 128;
using ModelText = std::array<char, kModelTextSize>;

// CheckIdentity results.
inline constexpr uint8_t kIdentityAccepted = 0;
inline constexpr uint8_t kNotAnIdentityReply = 15;
inline constexpr uint8_t kModelMismatch = 31;

// Timer ticks (50 ms) between opening the ports and sending the requests.
// Two ticks, so the ports have at least one full tick to settle.
inline constexpr uint8_t kSearchSettleTicks = 2;

// Every Timer1 tick: sends the identity requests of a search whose ports
// have settled.
void SearchTick(ChannelTable& channels, DiscoveryState& discovery);

enum class IdentityOutcome {
  Ignored,       // no valid channel, or the frame does not decode
  Connected,     // the expected model answered: the channel is linked
  FoundAgain,    // the expected model answered on a port plugged back in: linked again
  NotFound,      // another model answered: the programmer was not found
  UpgradeModel,  // the upgrade model answered: its firmware upgrade is due
};

// A frame on a channel that is not connected.
[[nodiscard]] IdentityOutcome HandleIdentityReply(Context& ctx, int channel,
                                                  std::span<const uint8_t> rawFrame);

// Judges a decoded identity reply against model, its text at offset. Never
// reads past the packet: a text that runs past it ends there. On acceptance
// text holds the reply text, cut to fit and NUL-terminated.
uint8_t CheckIdentity(std::span<const uint8_t> packet, std::string_view model, size_t offset,
                      ModelText& text);

}  // namespace quorlin
