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

void PostChannelMessage(Context& ctx, int channel, const std::string& text) {
  std::string line = "C";
  line += std::to_string(channel + 1);
  line += ": ";
  line += text;
  AddInfoLine(ctx, line);
  // The latest line of a running chain says how it ended when no result code does.
  if (ValidChannel(channel) && ctx.channels[channel].Attempt.Open)
    ctx.channels[channel].Attempt.ResultText = text;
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
