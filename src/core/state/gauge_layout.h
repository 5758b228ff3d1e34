#pragma once
// Where the window puts the channel gauges and how tall the message panel is
// for the number of channels in use.

namespace quorlin {

struct Controls;

// Places the gauges for channelCount channels and sizes the message panel.
void LayoutGauges(Controls& controls, int channelCount);

}  // namespace quorlin
