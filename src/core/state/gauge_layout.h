#pragma once
// Where the window puts the channel gauges and how tall the message panel is
// for the number of channels in use.

namespace quorlin {

struct Context;

// Places the gauges for ChannelCount channels and sizes the message panel.
void LayoutGauges(Context& ctx);

}  // namespace quorlin
