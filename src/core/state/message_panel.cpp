#include "state/message_panel.h"

#include "state/context.h"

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

void AddInfoLine(Context& ctx, const std::string& text) {
  ctx.panel.Append("> " + FormatTimeOfDay(ctx.clock.Now()) + " " + text);
}

void AddInfoText(Context& ctx, const std::string& text) {
  ctx.panel.Append(text);
}

void ClearInfo(Context& ctx) {
  ctx.panel.Clear();
}

}  // namespace quorlin
