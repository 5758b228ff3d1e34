/*
 * Appends and clears panel lines. The recorder is told first (a pointer to the stored line, or
 * nullptr on a clear), then the observer; each is told only when set.
 */
#include "state/message_panel.h"

#include "seams/clock.h"

namespace quorlin {

void MessagePanel::Append(std::string line) {
  lines_.push_back(std::move(line));
  if (recorder_) recorder_(&lines_.back());
  if (observer_) observer_();
}

void MessagePanel::Clear() {
  lines_.clear();
  if (recorder_) recorder_(nullptr);
  if (observer_) observer_();
}

void AddInfoLine(MessagePanel& panel, const Clock& clock, const std::string& text) {
  panel.Append("> " + FormatTimeOfDay(clock.Now()) + " " + text);
}

}  // namespace quorlin
