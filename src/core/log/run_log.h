#pragma once
// The run log's files: while the program runs, every panel line also goes at
// once into a journal beside the run logs, so a crash or a kill loses nothing:
// the next start-up gives a left-over journal its final name. Which log is
// written, and when, is decided by the log configuration (app/production_log.h).

#include <string>

namespace quorlin {

class Clock;
class MessagePanel;
struct Context;
struct RunLogJournal;
struct RunState;

inline constexpr const char* kRunLogFolder = "TIxLogS";
inline constexpr const char* kJournalSuffix = ".running";
inline constexpr const char* kAppendLogFirstLine = "Orvane Log File!";
// Ticks of Timer1 between two pushes of the journal to the disk.
inline constexpr int kJournalSyncTicks = 20;

// Gives every journal that an earlier run left behind its final name,
// "TIx_<date>_<time>.log" from that run's start, and says so in the panel. A
// journal whose writer still runs is left to it.
void RecoverRunLogs(Context& ctx);

// "TIx_<date>_<time>.log" beside the run logs, for the time now.
std::string RunLogPath(const RunState& run, const Clock& clock);
// A name beside path that no file has yet.
std::string FreeName(const std::string& path);

// A failed write of the run log or its journal, shown once until a write succeeds.
void ReportRunLogFailure(Context& ctx, const std::string& error);

// Starts this run's journal with the panel's lines so far; every later panel
// line follows it.
void StartJournal(Context& ctx);
// Ends the journal; removes its file unless keep is set.
void EndJournal(MessagePanel& panel, RunLogJournal& journal, bool keep);
// The journal kept for the next start-up when no log file got this run's
// lines: one whose writes failed is written again from the panel, and one that
// still holds nothing is removed rather than recovered as an empty log.
void KeepJournal(const MessagePanel& panel, RunLogJournal& journal);

// Saves the run log as path, a free name beside the run logs.
std::string SaveAutomaticLog(RunLogJournal& journal, const MessagePanel& panel, const RunState& run,
                             const std::string& path);

// Pushes journal lines written since the last push to the disk; from Timer1,
// at most once every kJournalSyncTicks ticks.
void SyncRunLogJournal(RunLogJournal& journal);

}  // namespace quorlin
