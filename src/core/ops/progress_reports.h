#pragma once
// The reports a programmer sends while it programs on its own: the phase on
// the channel's gauge and line, and the OK/NG counts of finished runs.

#include <cstdint>
#include <span>

namespace quorlin {

struct Context;

// packet holds at least the progress_report::kSize report bytes; a report whose bytes do not add
// up to 0 is dropped. Changes neither the step nor Busy.
void HandleProgressReport(Context& ctx, int channel, std::span<const uint8_t> packet);

}  // namespace quorlin
