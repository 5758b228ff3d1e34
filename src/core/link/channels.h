#pragma once
// The ten channels: set-up, closing their ports, and the channel's status line.

#include <cstdint>
#include <string>

#include "state/channel.h"

namespace quorlin {

class Clock;
class MessagePanel;
struct RunState;

inline constexpr uint16_t kReceiveTimeoutTicks = 1000;  // 50 s after any received bytes
inline constexpr uint16_t kDefaultStepTimeoutTicks = 500;

// Channel set-up at start-up: nothing found, every channel idle and unlinked.
void InitChannelTable(ChannelTable& channels, const PortSet& ports, RunState& run);

// "> hh:mm:ss C<n>: text" in the message panel.
void PostChannelMessage(ChannelTable& channels, MessagePanel& panel, const Clock& clock, int channel,
                        const std::string& text);

// Closes every open port of the ten channels.
void CloseAllPorts(ChannelTable& channels);

}  // namespace quorlin
