#pragma once
// Time of day and date, the only way the core learns what time it is.

#include <cstdint>
#include <string>

namespace quorlin {

struct LocalDateTime {
  int Year = 2000;
  int Month = 1;
  int Day = 1;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() const = 0;
};

// The long time format of the message panel: 14:03:22.
std::string FormatTimeOfDay(const LocalDateTime& t);

class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalDateTime t = {2026, 1, 2, 14, 3, 22}) : time_(t) {}
  LocalDateTime Now() const override { return time_; }
  void Set(const LocalDateTime& t) { time_ = t; }

 private:
  LocalDateTime time_;
};

// Reads the system's local time; used by the real program.
class SystemClock : public Clock {
 public:
  LocalDateTime Now() const override;
};

}  // namespace quorlin
