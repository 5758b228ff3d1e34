#pragma once
// SIGINT, SIGTERM and SIGHUP end a run the way its normal end does: the
// signal only records a request, every event loop of the run returns at once,
// and the run then closes its ports and finishes its log.

namespace quorlin::cli {

// From now on the three signals request a stop instead of killing the process.
// Needs a running QCoreApplication.
void WatchStopSignals();

// The signal that requested a stop; 0 while none did.
int StopSignal();

}  // namespace quorlin::cli
