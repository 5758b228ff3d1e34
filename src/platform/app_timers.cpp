/*
 * Drives two 50 ms precise timers. Each timeout runs its tick function on the shared context, then
 * the after-tick callback, so a window can show what the tick changed.
 */
#include "app_timers.h"

#include "app/startup.h"

namespace quorlin::platform {

AppTimers::AppTimers(Context& ctx) : ctx_(ctx) {
  for (QTimer* timer : {&timer1_, &timer2_}) {
    timer->setInterval(kTimerIntervalMs);
    timer->setTimerType(Qt::PreciseTimer);
  }
  connect(&timer1_, &QTimer::timeout, this, [this] {
    Timer1Timer(ctx_);
    AfterTick();
  });
  connect(&timer2_, &QTimer::timeout, this, [this] {
    Timer2Timer(ctx_);
    // Timer2 stops itself once StartupPending is cleared, so its tick repeats only until the
    // start-up step has finished.
    if (!ctx_.state.StartupPending) timer2_.stop();  // the deferred step is done
    AfterTick();
  });
}

void AppTimers::StartTimer1() {
  timer1_.start();
}
void AppTimers::StartTimer2() {
  timer2_.start();
}
void AppTimers::StopAll() {
  timer1_.stop();
  timer2_.stop();
}

}  // namespace quorlin::platform
