/*
 * Sets up the channel table, tags panel messages with their channel and closes the channels'
 * ports.
 */
#include "link/channels.h"

#include "state/app_state.h"
#include "state/message_panel.h"

namespace quorlin {

void InitChannelTable(ChannelTable& channels, const PortSet& ports, RunState& run) {
  run.DevicesFound = 0;
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = channels[k];
    // The channel keeps a plain pointer to port k; the port set keeps ownership.
    ch.Port = ports[k].get();
    ch.Connected = 0;
    ch.ProgrammerFound = 0;
    ch.AutoSequence = 0;
    ch.Busy = 0;
    ch.BlockTotal = 0;
    ch.BlockIndex = 0;
  }
}

void PostChannelMessage(ChannelTable& channels, MessagePanel& panel, const Clock& clock, int channel,
                        const std::string& text) {
  std::string line = "C";
  // Channels are zero-based in code and one-based on screen: channel 0 posts "C1: ".
  line += std::to_string(channel + 1);
  line += ": ";
  line += text;
  AddInfoLine(panel, clock, line);
  // The latest line of a running chain says how it ended when no result code does.
  if (ValidChannel(channel) && channels[channel].Attempt.Open) channels[channel].Attempt.ResultText = text;
}

void CloseAllPorts(ChannelTable& channels) {
  for (Channel& ch : channels)
    if (ch.Port != nullptr && ch.Port->IsOpen()) ch.Port->Close();
}

}  // namespace quorlin
