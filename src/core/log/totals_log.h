#pragma once
// The totals line written after every standalone programming result, and the
// totals log that saves the whole panel every 2000 of them.

#include <cstdint>

namespace quorlin {

struct Context;

inline constexpr uint32_t kTotalsLinesPerLog = 2000;

// Appends the totals line (TotalOk, TotalNg) to the panel; every 2000th call
// also saves every panel line into ProgramDir + "ZunSTX_<date>_<time>.log".
void AddTotalsLine(Context& ctx);

}  // namespace quorlin
