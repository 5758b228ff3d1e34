/*
 * Decides what becomes of the panel's lines over a run. StartProductionLog loads the log
 * configuration, recovers earlier runs' journals, then lets FollowLogConfig open or end this run's
 * journal to match the log check box. At close, WriteRunLog writes either the customer file or an
 * automatically named run log, and ends the journal once the write succeeded. On a failed write it
 * reports the error and keeps the journal for RecoverRunLogs at the next start. The journal counts
 * as open while its Path is non-empty.
 */
#include "app/production_log.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/log_config.h"
#include "log/log_files.h"
#include "log/run_log.h"
#include "state/context.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// The threshold applies only in automatic mode; a customer log is saved whatever number of lines
// the panel holds.
constexpr size_t kRunLogMinLines = 7;  // a panel of 6 lines or fewer is not saved

bool LogOn(const Controls& controls) {
  return controls.LogCfg.CheckBoxLog.Checked;
}

// Modes other than append replace the file. In append mode an existing file is added to; a file
// not found is created with kAppendLogFirstLine as its title line. Because exists returns false
// when it fails with an error code set, a file whose existence cannot be checked is also written
// anew.
std::string SaveCustomerLog(const Controls& controls, const MessagePanel& panel, const std::string& path) {
  const std::vector<std::string>& lines = panel.Lines();
  if (controls.LogCfg.RadioGrpMod.ItemIndex != kLogModeAppend)
    return WriteLogLines(path, lines, LogWriteMode::Replace);
  std::error_code error;
  if (fs::exists(path, error)) return WriteLogLines(path, lines, LogWriteMode::Append);
  std::vector<std::string> withTitle{kAppendLogFirstLine};
  withTitle.insert(withTitle.end(), lines.begin(), lines.end());
  return WriteLogLines(path, withTitle, LogWriteMode::Replace);
}

}  // namespace

void StartProductionLog(Context& ctx) {
  LoadLogConfig(ctx.controls.LogCfg, ctx.state);
  RecoverRunLogs(ctx);
  FollowLogConfig(ctx);
}

void FollowLogConfig(Context& ctx) {
  // With the log on and the journal open, or off and closed, neither branch runs and nothing
  // changes.
  const bool journalOpen = !ctx.runLogJournal.Path.empty();
  if (LogOn(ctx.controls) && !journalOpen) StartJournal(ctx);
  if (!LogOn(ctx.controls) && journalOpen) EndJournal(ctx.panel, ctx.runLogJournal, false);
}

std::string CustomerLogPath(const Controls& controls, const RunState& run) {
  const std::string& name = controls.LogCfg.EditLogName.Text;
  // An absolute name is used as given. A relative one is joined to ProgramDir, which FormShow
  // always ends with '/', so "line1.log" becomes ProgramDir + "line1.log".
  return fs::path(name).is_absolute() ? name : run.ProgramDir + name;
}

bool WriteRunLog(Context& ctx) {
  const LogCfgForm& f = ctx.controls.LogCfg;
  std::string error;
  if (!LogOn(ctx.controls)) {
    EndJournal(ctx.panel, ctx.runLogJournal, false);
    return true;
  }
  if (f.RadioGrpCreat.ItemIndex == kLogCreateCustomer && !f.EditLogName.Text.empty()) {
    error = SaveCustomerLog(ctx.controls, ctx.panel, CustomerLogPath(ctx.controls, ctx.state));
  } else if (f.RadioGrpCreat.ItemIndex == kLogCreateCustomer) {
    // A customer log without a name still keeps the run: under the run log's name.
    const std::string path = FreeName(RunLogPath(ctx.state, ctx.clock));
    AddInfoLine(ctx.panel, ctx.clock, FormatText(ctx, TextId::LogNameEmptySaved, path.c_str()));
    error = SaveAutomaticLog(ctx.runLogJournal, ctx.panel, ctx.state, path);
  } else if (ctx.panel.Lines().size() >= kRunLogMinLines) {
    error =
        SaveAutomaticLog(ctx.runLogJournal, ctx.panel, ctx.state, FreeName(RunLogPath(ctx.state, ctx.clock)));
  }
  if (error.empty()) {
    EndJournal(ctx.panel, ctx.runLogJournal, false);
    return true;
  }
  ReportRunLogFailure(ctx, error);
  // A journal whose lines reached no log file is left for the next start-up.
  KeepJournal(ctx.panel, ctx.runLogJournal);
  EndJournal(ctx.panel, ctx.runLogJournal, true);
  return false;
}

}  // namespace quorlin
