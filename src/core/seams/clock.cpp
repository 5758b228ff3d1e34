/*
 * Formats a time of day as HH:MM:SS and reads the system's local time into a LocalDateTime.
 */
#include "seams/clock.h"

#include <cstdio>
#include <ctime>

namespace quorlin {

std::string FormatTimeOfDay(const LocalDateTime& t) {
  char text[16];
  // Each % 100 keeps a field to at most two digits, so the text fits the buffer.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.Hour % 100, t.Minute % 100, t.Second % 100);
  return text;
}

LocalDateTime SystemClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace quorlin
