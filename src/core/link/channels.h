#pragma once
// The ten channels: set-up, the step hooks of the operation engine, the two
// menu commands that act on every port, and the channel's status line.

#include <cstdint>
#include <string>

namespace quorlin {

struct Context;

inline constexpr uint16_t kReceiveTimeoutTicks = 1000;  // 50 s after any received bytes
inline constexpr uint16_t kDefaultStepTimeoutTicks = 500;

// Channel set-up at start-up: nothing found, every channel idle and unlinked.
void InitChannelTable(Context& ctx);

// Prepares a channel for a step. A non-zero time budget times the step and
// drives its gauge by ticks; otherwise the gauge counts up to limit.
void ArmChannel(Context& ctx, int channel, uint16_t timeBudget, uint16_t limit);
// Ends the channel's chain; the gauge turns red on failure, blue on success.
void FinishChannel(Context& ctx, int channel, bool failed);
// The gauge of an ended run: full, red or blue, and its outcome in words.
void ShowRunOutcome(Context& ctx, int channel, bool failed);

// Places the gauges for ChannelCount channels and sizes the message panel.
void LayoutGauges(Context& ctx);

// "> hh:mm:ss C<n>: text" in the message panel.
void PostChannelMessage(Context& ctx, int channel, const std::string& text);

// Menu "启用联机监控（复位）": reset every connected programmer of the list.
void ResetProgXClick(Context& ctx);
// Closes every open port of the ten channels.
void CloseAllPorts(Context& ctx);

// Menu "断开COM口连接": close every open port; the channels stay as they are.
void OpenComXClick(Context& ctx);

}  // namespace quorlin
