#include "ops/watchdog.h"
#include "ops/step_starters.h"

#include <algorithm>

#include "link/channels.h"
#include "link/receive_path.h"
#include "state/context.h"

namespace quorlin {

void WatchdogTick(Context& ctx) {
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = ctx.channels[k];
    if (!ch.Busy) continue;
    if (ch.TimedProgress) {
      Gauge& gauge = ctx.controls.Gauges[k];
      gauge.Position = std::min(gauge.Position + 1, gauge.MaxValue);
    }
    // Never wraps round to 65535: a busy channel without time left times out.
    if (ch.TimeoutTicks > 0) --ch.TimeoutTicks;
    if (ch.TimeoutTicks == 0) {
      // A reply still on its way belongs to the step that has ended.
      ResetRx(ch);
      PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, k, PickText(ctx, TextId::CommandTimedOut));
      FinishChannel(ctx, k, true);
    }
  }
}

}  // namespace quorlin
