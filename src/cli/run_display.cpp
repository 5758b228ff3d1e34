/*
 * Shows run progress on the console in two ways. PanelPrinter echoes the message panel, counting
 * the lines it has printed so each call writes only the new ones. LiveDisplay rewrites a fixed
 * block of one row per port, moving the cursor back up over the rows it drew last time. Each row's
 * text is the channel's latest entry from ChannelLines, which keeps only the panel lines tagged
 * with that channel.
 */
#include "run_display.h"

#include <algorithm>
#include <cstdio>

#include "state/text_format.h"
#include "state/step_codes.h"

namespace quorlin::cli {
namespace {

constexpr int kBarWidth = 20;
constexpr size_t kMaxTextWidth = 60;

// Steps without a word of their own show as "busy".
const char* StepWord(StepCode step) {
  switch (step) {
    case StepCode::BlankCheck:
      return "blank";
    case StepCode::Erase:
      return "erase";
    case StepCode::ProgramMain:
      return "program";
    case StepCode::Verify:
      return "verify";
    case StepCode::WriteConfig:
      return "config";
    case StepCode::ProgramInfo:
      return "info";
    case StepCode::ProgramBsl:
      return "bsl";
    case StepCode::Dssm:
      return "dssm";
    case StepCode::Idle:
      return "idle";
    default:
      return "busy";
  }
}

// The text after "> hh:mm:ss Cn: ", or nothing when the line is not the
// channel's.
bool ChannelText(const std::string& line, int channel, std::string& text) {
  if (!line.starts_with("> ")) return false;
  const size_t space = line.find(' ', 2);
  if (space == std::string::npos) return false;
  const std::string tag = "C" + std::to_string(channel + 1) + ": ";
  // The tag ends in ": ", so channel 0 matches "C1: " but not "C10: ".
  if (line.compare(space + 1, tag.size(), tag) != 0) return false;
  text = line.substr(space + 1 + tag.size());
  return true;
}

}  // namespace

void PanelPrinter::PrintNew(const Context& ctx) {
  const auto& lines = ctx.panel.Lines();
  // printed_ only grows, so a panel whose line list shrinks prints nothing until it is longer than
  // before.
  for (; printed_ < lines.size(); ++printed_) std::printf("%s\n", lines[printed_].c_str());
  std::fflush(stdout);
}

std::vector<std::string> ChannelLines(const Context& ctx, int channel) {
  std::vector<std::string> texts;
  std::string text;
  for (const std::string& line : ctx.panel.Lines())
    if (ChannelText(line, channel, text)) texts.push_back(text);
  return texts;
}

void LiveDisplay::Draw(const Context& ctx) {
  // Climbs back over the previous call's rows so this call overwrites them.
  if (drawn_ > 0) std::printf("\033[%zuA", drawn_);
  // ctx.channels and Gauges are indexed by port, so each needs at least ports_.size() entries.
  for (size_t k = 0; k < ports_.size(); ++k) {
    const Channel& ch = ctx.channels[k];
    const Gauge& gauge = ctx.controls.Gauges[k];
    // Position 30 of MaxValue 120 gives 25%, so 5 of the 20 cells are '#'; MaxValue 0 shows 0%.
    const int percent = gauge.MaxValue > 0 ? std::clamp(gauge.Position * 100 / gauge.MaxValue, 0, 100) : 0;
    const int filled = percent * kBarWidth / 100;
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    const auto lines = ChannelLines(ctx, static_cast<int>(k));
    std::string last = lines.empty() ? (ch.Connected ? "" : "not connected") : lines.back();
    last.resize(Utf8CutLength(last, kMaxTextWidth));
    const char* colour = gauge.Colour == GaugeColour::Red ? "\033[31m" : "";
    // \033[2K clears the old row first, and \033[0m ends any red started before the bar.
    std::printf("\033[2KC%-2zu %-14s %-8s %s[%s]\033[0m %3d%%  %s\n", k + 1, ports_[k].c_str(),
                ch.Busy ? StepWord(ch.StepState) : "idle", colour, bar.c_str(), percent, last.c_str());
  }
  drawn_ = ports_.size();
  std::fflush(stdout);
}

}  // namespace quorlin::cli
