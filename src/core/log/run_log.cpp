#include "log/run_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "log/log_config.h"
#include "log/log_files.h"
#include "state/context.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

constexpr size_t kRunLogMinLines = 7;  // a panel of 6 lines or fewer is not saved
constexpr int kJournalNameTries = 99;

std::string RunLogFolder(const Context& ctx) {
  return ctx.state.ProgramDir + kRunLogFolder;
}

std::string RunLogPath(const Context& ctx) {
  return RunLogFolder(ctx) + "/TIx_" + LogFileStamp(ctx.clock.Now()) + ".log";
}

bool LogOn(const Context& ctx) {
  return ctx.controls.LogCfg.CheckBoxLog.Checked;
}

void ReportRunLogFailure(Context& ctx, const std::string& error) {
  NoteLogWrite(ctx, ctx.logFailuresShown.RunLog, error);
}

// A journal that cannot be written is closed; the panel still holds every
// line and is saved at close as usual.
void BreakJournal(Context& ctx, int error) {
  RunLogJournal& j = ctx.runLogJournal;
  j.File.reset();
  j.Broken = true;
  ReportRunLogFailure(ctx, "Cannot write file " + j.Path + ": " + std::strerror(error));
}

void JournalWrite(Context& ctx, const std::string* line) {
  RunLogJournal& j = ctx.runLogJournal;
  if (!j.File) return;
  std::FILE* file = j.File.get();
  errno = 0;
  bool ok;
  if (line == nullptr) {
    // The panel was cleared: the journal mirrors it.
    ok = std::fflush(file) == 0 && ::ftruncate(::fileno(file), 0) == 0 && std::fseek(file, 0, SEEK_SET) == 0;
  } else {
    ok = std::fwrite(line->data(), 1, line->size(), file) == line->size() &&
         std::fwrite("\r\n", 1, 2, file) == 2 && std::fflush(file) == 0;
  }
  if (!ok) {
    BreakJournal(ctx, errno);
    return;
  }
  j.Unsynced = true;
}

// path itself for n = 0, else path with "_n" before its ".log".
std::string NumberedLogName(const std::string& path, int n) {
  if (n == 0) return path;
  return path.substr(0, path.size() - 4) + "_" + std::to_string(n) + ".log";
}

void StartJournal(Context& ctx) {
  RunLogJournal& j = ctx.runLogJournal;
  std::error_code error;
  fs::create_directories(RunLogFolder(ctx), error);
  j.Broken = false;
  // Opened exclusively: a journal left by an earlier run that could not be
  // recovered may carry this very name, and must not be overwritten.
  const std::string stem = RunLogPath(ctx);
  for (int n = 0; n <= kJournalNameTries && !j.File; ++n) {
    j.Path = NumberedLogName(stem, n) + kJournalSuffix;
    errno = 0;
    j.File.reset(std::fopen(j.Path.c_str(), "wbx"));
    if (!j.File && errno != EEXIST) break;
  }
  if (!j.File) {
    BreakJournal(ctx, errno);
    return;
  }
  // Held while this run writes it: recovery leaves a journal alone while its
  // writer lives, and the kernel lets go when the writer ends.
  ::flock(::fileno(j.File.get()), LOCK_EX | LOCK_NB);
  for (const std::string& line : ctx.panel.Lines()) JournalWrite(ctx, &line);
  ctx.panel.SetRecorder([&ctx](const std::string* line) { JournalWrite(ctx, line); });
}

// Ends the journal; removes its file unless keep is set.
void EndJournal(Context& ctx, bool keep) {
  RunLogJournal& j = ctx.runLogJournal;
  ctx.panel.SetRecorder(nullptr);
  j.File.reset();
  std::error_code error;
  if (!keep && !j.Path.empty()) fs::remove(j.Path, error);
  j.Path.clear();
  j.Broken = false;
}

// The journal kept for the next start-up when no log file got this run's
// lines: one whose writes failed is written again from the panel, and one that
// still holds nothing is removed rather than recovered as an empty log.
void KeepJournal(Context& ctx) {
  RunLogJournal& j = ctx.runLogJournal;
  if (j.Path.empty()) return;
  j.File.reset();
  if (j.Broken) WriteLogLines(j.Path, ctx.panel.Lines(), LogWriteMode::Replace);
  std::error_code error;
  if (fs::file_size(j.Path, error) == 0 && !error) fs::remove(j.Path, error);
}

// False while a living run still writes the journal at path.
bool WriterGone(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// A name beside path that no file has yet.
std::string FreeName(const std::string& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return path;
  for (int n = 1;; ++n) {
    const std::string candidate = NumberedLogName(path, n);
    if (!fs::exists(candidate, error)) return candidate;
  }
}

// Saves the run log as path, a free name beside the run logs.
std::string SaveAutomaticLog(Context& ctx, const std::string& path) {
  RunLogJournal& j = ctx.runLogJournal;
  if (!j.Path.empty() && !j.Broken) {
    j.File.reset();
    std::error_code error;
    fs::rename(j.Path, path, error);
    if (!error) {
      j.Path.clear();
      return "";
    }
  }
  std::error_code error;
  fs::create_directories(RunLogFolder(ctx), error);
  return WriteLogLines(path, ctx.panel.Lines(), LogWriteMode::Replace);
}

std::string SaveCustomerLog(Context& ctx, const std::string& path) {
  const std::vector<std::string>& lines = ctx.panel.Lines();
  if (ctx.controls.LogCfg.RadioGrpMod.ItemIndex != kLogModeAppend)
    return WriteLogLines(path, lines, LogWriteMode::Replace);
  std::error_code error;
  if (fs::exists(path, error)) return WriteLogLines(path, lines, LogWriteMode::Append);
  std::vector<std::string> withTitle{kAppendLogFirstLine};
  withTitle.insert(withTitle.end(), lines.begin(), lines.end());
  return WriteLogLines(path, withTitle, LogWriteMode::Replace);
}

}  // namespace

void StartProductionLog(Context& ctx) {
  LoadLogConfig(ctx);
  RecoverRunLogs(ctx);
  FollowLogConfig(ctx);
}

void RecoverRunLogs(Context& ctx) {
  std::error_code error;
  std::vector<std::string> journals;
  for (fs::directory_iterator it(RunLogFolder(ctx), error), end; !error && it != end; it.increment(error)) {
    const std::string path = it->path().string();
    if (path.ends_with(std::string(".log") + kJournalSuffix)) journals.push_back(path);
  }
  for (const std::string& journal : journals) {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    const bool gone = fd < 0 || WriterGone(fd);
    const std::string path = FreeName(journal.substr(0, journal.size() - std::strlen(kJournalSuffix)));
    if (gone) fs::rename(journal, path, error);
    if (fd >= 0) ::close(fd);
    if (!gone) continue;
    if (error) {
      ReportRunLogFailure(ctx, "Cannot rename " + journal + ": " + error.message());
      continue;
    }
    AddInfoLine(ctx, FormatText(ctx, TextId::LogRecovered, path.c_str()));
  }
}

void FollowLogConfig(Context& ctx) {
  const bool journalOpen = !ctx.runLogJournal.Path.empty();
  if (LogOn(ctx) && !journalOpen) StartJournal(ctx);
  if (!LogOn(ctx) && journalOpen) EndJournal(ctx, false);
}

void SyncRunLogJournal(Context& ctx) {
  RunLogJournal& j = ctx.runLogJournal;
  if (!j.File || !j.Unsynced || ++j.TicksSinceSync < kJournalSyncTicks) return;
  j.TicksSinceSync = 0;
  j.Unsynced = false;
  ::fdatasync(::fileno(j.File.get()));
}

std::string CustomerLogPath(const Context& ctx) {
  const std::string& name = ctx.controls.LogCfg.EditLogName.Text;
  return fs::path(name).is_absolute() ? name : ctx.state.ProgramDir + name;
}

bool WriteRunLog(Context& ctx) {
  const LogCfgForm& f = ctx.controls.LogCfg;
  std::string error;
  if (!LogOn(ctx)) {
    EndJournal(ctx, false);
    return true;
  }
  if (f.RadioGrpCreat.ItemIndex == kLogCreateCustomer && !f.EditLogName.Text.empty()) {
    error = SaveCustomerLog(ctx, CustomerLogPath(ctx));
  } else if (f.RadioGrpCreat.ItemIndex == kLogCreateCustomer) {
    // A customer log without a name still keeps the run: under the run log's name.
    const std::string path = FreeName(RunLogPath(ctx));
    AddInfoLine(ctx, FormatText(ctx, TextId::LogNameEmptySaved, path.c_str()));
    error = SaveAutomaticLog(ctx, path);
  } else if (ctx.panel.Lines().size() >= kRunLogMinLines) {
    error = SaveAutomaticLog(ctx, FreeName(RunLogPath(ctx)));
  }
  if (error.empty()) {
    EndJournal(ctx, false);
    return true;
  }
  ReportRunLogFailure(ctx, error);
  // A journal whose lines reached no log file is left for the next start-up.
  KeepJournal(ctx);
  EndJournal(ctx, true);
  return false;
}

}  // namespace quorlin
