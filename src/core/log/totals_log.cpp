/*
 * Appends the running OK/NG totals to the panel and, on every kTotalsLinesPerLog-th call, saves
 * all panel lines to a time-stamped file in ProgramDir.
 */
#include "log/totals_log.h"

#include "log/log_files.h"
#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {

void AddTotalsLine(Context& ctx) {
  AppState& s = ctx.state;
  s.TotalLines += 1;
  ctx.panel.Append(Format(">---------- Total OK Number is : %d, NG is %d ----------", s.TotalOk, s.TotalNg));
  // TotalLines is set back to zero below, so calls 2000, 4000 and so on save the log.
  if (s.TotalLines < kTotalsLinesPerLog) return;
  s.TotalLines = 0;
  const std::string path = s.ProgramDir + "ZunSTX_" + LogFileStamp(ctx.clock.Now()) + ".log";
  NoteLogWrite(ctx.panel, ctx.clock, ctx.showLogWriteFailure, ctx.logFailuresShown.TotalsLog,
               WriteLogLines(path, ctx.panel.Lines(), LogWriteMode::Replace));
}

}  // namespace quorlin
