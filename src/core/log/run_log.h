#pragma once
// This run's log: the run log (automatic mode) or the customer log, written
// when the main window closes. While the program runs, every panel line also
// goes at once into a journal beside the run logs, so a crash or a kill loses
// nothing: the next start-up gives a left-over journal its final name.

#include <string>

namespace quorlin {

struct Context;

inline constexpr const char* kRunLogFolder = "TIxLogS";
inline constexpr const char* kJournalSuffix = ".running";
inline constexpr const char* kAppendLogFirstLine = "Orvane Log File!";
// Ticks of Timer1 between two pushes of the journal to the disk.
inline constexpr int kJournalSyncTicks = 20;

// The deferred start-up step's part: the configuration, journals of earlier
// runs, then this run's journal.
void StartProductionLog(Context& ctx);

// Gives every journal that an earlier run left behind its final name,
// "TIx_<date>_<time>.log" from that run's start, and says so in the panel. A
// journal whose writer still runs is left to it.
void RecoverRunLogs(Context& ctx);

// Starts this run's journal when the log is on, or stops and removes it when
// the operator switched the log off.
void FollowLogConfig(Context& ctx);

// Pushes journal lines written since the last push to the disk; from Timer1,
// at most once every kJournalSyncTicks ticks.
void SyncRunLogJournal(Context& ctx);

// At window close, as the configuration says: nothing when the log is off;
// the run log when the panel holds more than 6 lines (automatic mode); the
// customer file, new, overwritten or appended to (customer mode). A failed
// write is reported and false returned; the journal then stays for the next
// start-up, with every panel line when the disk takes them.
bool WriteRunLog(Context& ctx);

// The path a customer file name stands for: relative names lie in ProgramDir.
std::string CustomerLogPath(const Context& ctx);

}  // namespace quorlin
