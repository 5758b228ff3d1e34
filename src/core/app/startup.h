#pragma once
// Start-up, the timers' application duties, the result file and shut-down.

#include <string>
#include <vector>

#include "ops/firmware_file.h"

namespace quorlin {

struct Context;
struct RunState;
struct AppState;

inline constexpr const char* kResultFileName = "ResDW.Txt";

// The start-up step, run when the main window is first shown. programDir is
// the program's folder; arguments are the command-line arguments after the
// program name.
void FormShow(Context& ctx, const std::string& programDir, const std::vector<std::string>& arguments);

void ReadCommandLine(RunState& run, const std::vector<std::string>& arguments);

// Timer2: the deferred start-up step on its first tick.
void Timer2Timer(Context& ctx);
// Timer1: the channel time-out tick, the search waiting for its ports to
// settle, the production start and the auto-exit check.
void Timer1Timer(Context& ctx);

// Rewrites ProgramDir + ResDW.Txt with one line. On failure the operator is
// told once; false is returned.
[[nodiscard]] bool WriteResultFile(Context& ctx, const std::string& line);

// Every programmer found reported a good download.
bool AllDownloadsDone(const AppState& s);
// Asks the window to close, or runs the close step where there is none.
void CloseMainWindow(Context& ctx);

// Exit: close the ports, write the result file, close the window.
void SpdBtnExitClick(Context& ctx);
// Every close of the main window: close the ports, write the run log. False
// when the run log could not be written (reported in the panel and a box).
bool FormClose(Context& ctx);

}  // namespace quorlin
