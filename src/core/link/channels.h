#pragma once
// The ten channels: set-up, the two menu commands that act on every port,
// and the channel's status line.

#include <cstdint>
#include <string>

namespace quorlin {

struct Context;

inline constexpr uint16_t kReceiveTimeoutTicks = 1000;  // 50 s after any received bytes
inline constexpr uint16_t kDefaultStepTimeoutTicks = 500;

// Channel set-up at start-up: nothing found, every channel idle and unlinked.
void InitChannelTable(Context& ctx);

// "> hh:mm:ss C<n>: text" in the message panel.
void PostChannelMessage(Context& ctx, int channel, const std::string& text);

// Menu "启用联机监控（复位）": reset every connected programmer of the list.
void ResetProgXClick(Context& ctx);
// Closes every open port of the ten channels.
void CloseAllPorts(Context& ctx);

// Menu "断开COM口连接": close every open port; the channels stay as they are.
void OpenComXClick(Context& ctx);

}  // namespace quorlin
