#include "log/run_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "log/log_files.h"
#include "state/context.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

constexpr int kJournalNameTries = 99;

std::string RunLogFolder(const RunState& run) {
  return run.ProgramDir + kRunLogFolder;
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

// False while a living run still writes the journal at path.
bool WriterGone(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

}  // namespace

std::string RunLogPath(const RunState& run, const Clock& clock) {
  return RunLogFolder(run) + "/TIx_" + LogFileStamp(clock.Now()) + ".log";
}

void ReportRunLogFailure(Context& ctx, const std::string& error) {
  NoteLogWrite(ctx.panel, ctx.clock, ctx.showLogWriteFailure, ctx.logFailuresShown.RunLog, error);
}

void StartJournal(Context& ctx) {
  RunLogJournal& j = ctx.runLogJournal;
  std::error_code error;
  fs::create_directories(RunLogFolder(ctx.state), error);
  j.Broken = false;
  // Opened exclusively: a journal left by an earlier run that could not be
  // recovered may carry this very name, and must not be overwritten.
  const std::string stem = RunLogPath(ctx.state, ctx.clock);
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

void EndJournal(MessagePanel& panel, RunLogJournal& j, bool keep) {
  panel.SetRecorder(nullptr);
  j.File.reset();
  std::error_code error;
  if (!keep && !j.Path.empty()) fs::remove(j.Path, error);
  j.Path.clear();
  j.Broken = false;
}

void KeepJournal(const MessagePanel& panel, RunLogJournal& j) {
  if (j.Path.empty()) return;
  j.File.reset();
  if (j.Broken) WriteLogLines(j.Path, panel.Lines(), LogWriteMode::Replace);
  std::error_code error;
  if (fs::file_size(j.Path, error) == 0 && !error) fs::remove(j.Path, error);
}

std::string FreeName(const std::string& path) {
  std::error_code error;
  if (!fs::exists(path, error)) return path;
  for (int n = 1;; ++n) {
    const std::string candidate = NumberedLogName(path, n);
    if (!fs::exists(candidate, error)) return candidate;
  }
}

std::string SaveAutomaticLog(RunLogJournal& j, const MessagePanel& panel, const RunState& run,
                             const std::string& path) {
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
  fs::create_directories(RunLogFolder(run), error);
  return WriteLogLines(path, panel.Lines(), LogWriteMode::Replace);
}

void RecoverRunLogs(Context& ctx) {
  std::error_code error;
  std::vector<std::string> journals;
  for (fs::directory_iterator it(RunLogFolder(ctx.state), error), end; !error && it != end;
       it.increment(error)) {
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
    AddInfoLine(ctx.panel, ctx.clock, FormatText(ctx, TextId::LogRecovered, path.c_str()));
  }
}

void SyncRunLogJournal(RunLogJournal& j) {
  if (!j.File || !j.Unsynced || ++j.TicksSinceSync < kJournalSyncTicks) return;
  j.TicksSinceSync = 0;
  j.Unsynced = false;
  ::fdatasync(::fileno(j.File.get()));
}

}  // namespace quorlin
