#pragma once
// The main window's two 50 ms timers: Timer1 always runs (time-outs, the
// search settling, auto-exit); Timer2 runs the deferred start-up step once
// start-up has ended.

#include <QObject>
#include <QTimer>
#include <functional>

#include "state/context.h"

namespace quorlin::platform {

inline constexpr int kTimerIntervalMs = 50;

class AppTimers final : public QObject {
 public:
  explicit AppTimers(Context& ctx);
  void StartTimer1();
  void StartTimer2();
  void StopAll();
  // Runs after every tick, so a window can show what the tick changed.
  void SetAfterTick(std::function<void()> afterTick) { afterTick_ = std::move(afterTick); }

 private:
  void AfterTick() {
    if (afterTick_) afterTick_();
  }

  Context& ctx_;
  std::function<void()> afterTick_;
  QTimer timer1_;
  QTimer timer2_;
};

}  // namespace quorlin::platform
