#pragma once
// This run's log as the log configuration says: the run log (automatic mode)
// or the customer log, written when the main window closes, and the journal
// that follows the configuration while the program runs.

#include <string>

namespace quorlin {

struct Context;
struct Controls;
struct RunState;

// The deferred start-up step's part: the configuration, journals of earlier
// runs, then this run's journal.
void StartProductionLog(Context& ctx);

// Starts this run's journal when the log is on, or stops and removes it when
// the operator switched the log off.
void FollowLogConfig(Context& ctx);

// At window close, as the configuration says: nothing when the log is off;
// the run log when the panel holds more than 6 lines (automatic mode); the
// customer file, new, overwritten or appended to (customer mode). A failed
// write is reported and false returned; the journal then stays for the next
// start-up, with every panel line when the disk takes them.
bool WriteRunLog(Context& ctx);

// The path a customer file name stands for: relative names lie in ProgramDir.
std::string CustomerLogPath(const Controls& controls, const RunState& run);

}  // namespace quorlin
