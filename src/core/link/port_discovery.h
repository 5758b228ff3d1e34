#pragma once
// Finding the programmers: the port list, the search of the find button, and
// judging the identity replies.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "wire/protocol.h"

namespace quorlin {

struct Context;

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

// Rebuilds the port list (ComboBoxCOM) from ConfigFxz.ini when it exists,
// else from the system's free adapter ports, and sets ChannelCount (at most 10).
void BuildPortList(Context& ctx);

// The find button: unlinks and closes every channel, rebuilds the port list
// and opens one port per listed channel. The identity requests go out from
// SearchTick once the ports have settled; the replies arrive through the
// receive path. A port that cannot be opened ends the search with its error
// text in a box and in the panel.
void BitBtnFindDevClick(Context& ctx);

// Every Timer1 tick: sends the identity requests of a search whose ports
// have settled.
void SearchTick(Context& ctx);

enum class IdentityOutcome {
  Ignored,       // no valid channel, or the frame does not decode
  Connected,     // the expected model answered: the channel is linked
  NotFound,      // another model answered: "未找到设备！"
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

// Takes the entry of a lost port out of the port list; "请连接设备......"
// once none is left.
void RemovePortListEntry(Context& ctx, const std::string& port);

}  // namespace quorlin
