/*
 * Turns the reports a programmer sends while it programs on its own into gauge, panel and count
 * updates for one channel. HandleProgressReport checks the report's length and its 8-bit byte sum,
 * then either counts a finished run or looks the phase code up in kPhases and hands the matching
 * row to ShowPhase. A finished run adds to the channel's and the program's OK or NG totals, posts
 * the outcome and the counts, records a standalone chip row when ctx.records is set, and ends with
 * a totals line.
 */
#include "ops/progress_reports.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "link/channels.h"
#include "log/totals_log.h"
#include "ops/production_records.h"
#include "ops/result_texts.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/text_format.h"
#include "wire/byte_order.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

// A sentinel that no fixed row uses, since every fixed Position and Maximum in kPhases is 5, 50 or
// 100.
constexpr int kFromReport = -1;  // position and maximum taken from the report

struct Phase {
  uint8_t Code;
  const char* Text;
  bool PostAtStartOnly;  // posted only when the report's progress is 0
  // E.g. a report with progress 10 puts the gauge at 12.
  int Position;          // kFromReport: the report's progress + 2
  int Maximum;           // kFromReport: the report's total
  bool TurnsBlue;
};

// Searched in order by Code, so the first row with a given code wins. Only the two programming
// rows follow the report and post their text only at progress 0, so the line appears once while
// the gauge moves with every report.
constexpr std::array<Phase, 9> kPhases{{
    {progress_report::kPhaseInit, "Initial Programming Interface ....", false, 5, 100, true},
    {progress_report::kPhaseBlankCheck, "Chip Blank Checking....", false, 50, 100, false},
    {progress_report::kPhaseErase, "Do Chip Erasing....", false, 50, 100, false},
    {progress_report::kPhaseProgramMain, "Do Main Flash Programming....", true, kFromReport, kFromReport,
     true},
    {progress_report::kPhaseProgramDataFlash, "Do Data Flash Programming....", true, kFromReport, kFromReport,
     false},
    {progress_report::kPhaseVerifyMain, "Do Main Flash Verification....", false, 50, 100, true},
    {progress_report::kPhaseVerifyNonmain, "Do NONMAIN Data Verification....", false, 50, 100, true},
    {progress_report::kPhaseVerifyDataFlash, "Do Data Flash Verification....", false, 50, 100, false},
    {progress_report::kPhaseProgramConfig, "Do Chip CFG/NONMAIN Data Programming....", false, 50, 100, false},
}};

void ShowPhase(Context& ctx, int channel, const Phase& phase, uint16_t progress, uint16_t total) {
  Gauge& gauge = ctx.controls.Gauges[channel];
  // E.g. a programming row with report total 300 and progress 10 gives maximum 300 and position
  // 12.
  gauge.MaxValue = phase.Maximum == kFromReport ? total : phase.Maximum;
  const int position = phase.Position == kFromReport ? progress + 2 : phase.Position;
  // The inner max keeps the clamp's lower bound at or below its upper one; progress 65535 with
  // maximum 100 gives position 100.
  gauge.Position = std::clamp(position, 0, std::max(gauge.MaxValue, 0));
  // A row without TurnsBlue leaves the gauge's colour as it was.
  if (phase.TurnsBlue) gauge.Colour = GaugeColour::Blue;
  if (!phase.PostAtStartOnly || progress == 0)
    PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, phase.Text);
}

void CountCompletedRun(Context& ctx, int channel, uint8_t runResult) {
  Channel& ch = ctx.channels[channel];
  // Only the acknowledge code counts as good; any other code is an NG run, posted as two hex
  // digits.
  const bool good = runResult == kResultAcknowledge;
  ShowRunOutcome(ctx, channel, !good);
  if (good) {
    ++ch.OkCount;
    ++ctx.state.TotalOk;
    PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Progrmming Completed : Successed !");
  } else {
    ++ch.NgCount;
    ++ctx.state.TotalNg;
    PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                       Format("Progrmming Completed : Failed : Error=0x%.2X!", runResult));
  }
  // Without a record store the run is counted and posted but no row is written.
  if (ctx.records != nullptr)
    RecordStandaloneChip(ctx.channels, channel, ctx.state, ctx.records, runResult,
                         OutcomeText(ctx, runResult, good), good);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                     Format("OK=%d, NG=%d.", ch.OkCount, ch.NgCount));
  // Runs after both counters have been raised, so the totals line includes this run.
  AddTotalsLine(ctx);
}

}  // namespace

// Only the first progress_report::kSize bytes are read; any bytes after them are ignored.
void HandleProgressReport(Context& ctx, int channel, std::span<const uint8_t> packet) {
  if (packet.size() < progress_report::kSize) return;
  const auto report = packet.first(progress_report::kSize);
  // The sum wraps at 256: bytes 0x10 and 0xF0 add to 0x100, which passes as 0.
  if (std::accumulate(report.begin(), report.end(), uint8_t{0},
                      [](uint8_t sum, uint8_t b) { return static_cast<uint8_t>(sum + b); }) != 0)
    return;
  const uint8_t phaseCode = report[progress_report::kPhase];
  // The completed code is handled before the table lookup; no row of kPhases carries it.
  if (phaseCode == progress_report::kPhaseCompleted)
    return CountCompletedRun(ctx, channel, report[progress_report::kResult]);
  const auto phase = std::find_if(kPhases.begin(), kPhases.end(),
                                  [phaseCode](const Phase& p) { return p.Code == phaseCode; });
  // A phase code found in no row is dropped with no gauge or panel change.
  if (phase == kPhases.end()) return;
  ShowPhase(ctx, channel, *phase, GetLe16(report, progress_report::kProgress),
            GetLe16(report, progress_report::kTotal));
}

}  // namespace quorlin
