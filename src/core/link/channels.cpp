#include "link/channels.h"

#include <algorithm>
#include <tuple>

#include "link/command_packets.h"
#include "state/context.h"

namespace quorlin {

void InitChannelTable(Context& ctx) {
  ctx.state.DevicesFound = 0;
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = ctx.channels[k];
    ch.Port = ctx.ports[k].get();
    ch.Connected = 0;
    ch.ProgrammerFound = 0;
    ch.AutoSequence = 0;
    ch.Busy = 0;
    ch.BlockTotal = 0;
    ch.BlockIndex = 0;
  }
}

void ArmChannel(Context& ctx, int channel, uint16_t timeBudget, uint16_t limit) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  Gauge& gauge = ctx.controls.Gauges[channel];
  ch.BlockIndex = 0;
  ch.Busy = 1;
  ch.BlockTotal = limit;
  if (timeBudget != 0) {
    ch.TimeoutTicks = timeBudget;
    ch.TimedProgress = 1;
    gauge.MaxValue = timeBudget;
  } else {
    ch.TimeoutTicks = kDefaultStepTimeoutTicks;
    ch.TimedProgress = 0;
    gauge.MaxValue = limit;
  }
  gauge.Position = 2;
  gauge.Colour = GaugeColour::Blue;
  gauge.Outcome = GaugeOutcome::None;
  gauge.OutcomeText.clear();
}

void FinishChannel(Context& ctx, int channel, bool failed) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  ch.Busy = 0;
  ch.StepState = kStepIdle;
  ch.TimeoutTicks = 0;
  ch.Serial = OnlineSerial{};  // the chain's serial number ends with it
  ShowRunOutcome(ctx, channel, failed);
}

void ShowRunOutcome(Context& ctx, int channel, bool failed) {
  Gauge& gauge = ctx.controls.Gauges[channel];
  gauge.Colour = failed ? GaugeColour::Red : GaugeColour::Blue;
  gauge.Position = gauge.MaxValue;
  gauge.Outcome = failed ? GaugeOutcome::Failed : GaugeOutcome::Good;
  gauge.OutcomeText = failed ? PickText(ctx, "失败", "Failed") : PickText(ctx, "良好", "Good");
}

void LayoutGauges(Context& ctx) {
  const int count = std::clamp<int>(ctx.state.ChannelCount, 1, kChannelCount);
  const int shown = std::min(kChannelCount, count + (count % 2 == 1 && count > 1 ? 1 : 0));
  const int firstTop = 468 - 20 * (shown - 1);
  for (int i = 0; i < kChannelCount; ++i) {
    Gauge& gauge = ctx.controls.Gauges[i];
    gauge.Visible = i < shown;
    gauge.Top = firstTop + 20 * i;
    // The port the search gives the channel: the list's item of its row.
    const std::vector<std::string>& ports = ctx.controls.ComboBoxCOM.Items;
    gauge.Slot = "C" + std::to_string(i + 1);
    if (static_cast<size_t>(i) < ports.size()) gauge.Slot += "  " + ports[static_cast<size_t>(i)];
  }
  static constexpr int kPanelHeightByShown[] = {0, 433, 412, 0, 372, 0, 332, 0, 292, 0, 252};
  ctx.controls.InfoMemoHeight = kPanelHeightByShown[shown];
}

void PostChannelMessage(Context& ctx, int channel, const std::string& text) {
  std::string line = "C";
  line += std::to_string(channel + 1);
  line += ": ";
  line += text;
  AddInfoLine(ctx, line);
}

void ResetProgXClick(Context& ctx) {
  const int count = std::min<int>(ctx.state.ChannelCount, kChannelCount);
  for (int k = 0; k < count; ++k)
    // A port that refuses the frame has gone: its hang-up event unlinks the channel.
    if (ctx.channels[k].Connected) std::ignore = ResetProgrammer(ctx, k);
}

void CloseAllPorts(Context& ctx) {
  for (Channel& ch : ctx.channels)
    if (ch.Port != nullptr && ch.Port->IsOpen()) ch.Port->Close();
}

void OpenComXClick(Context& ctx) {
  CloseAllPorts(ctx);
}

}  // namespace quorlin
