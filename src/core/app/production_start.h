#pragma once
// Production start: a station that runs with no operator loads a project once
// the start-up search has settled and downloads it to every programmer found.
// With exit-when-done the auto-exit check then writes the result file and
// closes the window once every found programmer reported a good download.

#include <cstdint>
#include <string>

namespace quorlin {

struct AppState;
struct Context;

// Ticks (50 ms) that listed programmers get to answer the search once its
// identity requests went out; one that stays silent longer is left out.
inline constexpr uint16_t kProductionAnswerTicks = 60;

struct ProductionOptions {
  std::string ProjectPath;  // empty: no production start
  bool Download = false;
  bool ExitWhenDone = false;
};

// Why the options cannot work together; empty when they can.
std::string CheckProductionOptions(const ProductionOptions& options);

// After the start-up step: arms the start. Without a project it does nothing,
// so the command line keeps its plain meaning.
void ArmProductionStart(AppState& state, const ProductionOptions& options);

// Exit statuses of a production run that ends by itself.
inline constexpr int kProductionGood = 0;
inline constexpr int kProductionFailed = 1;   // a download failed, or no programmer was found
inline constexpr int kProductionRefused = 2;  // the project is missing or was refused

// Every Timer1 tick, after the search tick: runs the start once every listed
// programmer was found, or once the others had kProductionAnswerTicks to answer;
// with exit-when-done, ends the run once every found programmer has ended its
// download, good or not.
void ProductionStartTick(Context& ctx);

}  // namespace quorlin
