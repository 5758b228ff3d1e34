#pragma once
// The first step of each chip operation on one channel: set the step, post
// its message, arm the channel with its time budget and send its command.
// A command that could not be sent ends the channel at once, saying why.

#include <cstdint>

#include "link/dssm_commands.h"
#include "wire/protocol.h"

namespace quorlin {

struct Context;
struct Controls;

// Time budgets in 50 ms ticks before the first answer.
inline constexpr uint16_t kBlankCheckBudget = 1500;  // 75 s
inline constexpr uint16_t kEraseBudget = 1000;       // 50 s
inline constexpr uint16_t kStepBudget = 500;         // 25 s
// Main flash is programmed in 4096-byte blocks; BlockIndex counts KB.
inline constexpr uint16_t kBlockKB = kImageBlockSize / kBlockIndexBytes;

void StartBlankCheck(Context& ctx, int channel);
void StartErase(Context& ctx, int channel);
// The erase that opens automatic programming.
void StartAutoErase(Context& ctx, int channel);
void StartProgramMain(Context& ctx, int channel);
void StartVerify(Context& ctx, int channel);
// The verify of an automatic run that programmed the BSL memory last.
void StartVerifyAfterBsl(Context& ctx, int channel);
void StartWriteNonmain(Context& ctx, int channel);
void StartWriteLockBits(Context& ctx, int channel);
void StartProgramInfo(Context& ctx, int channel);
void StartProgramBsl(Context& ctx, int channel);
void StartDssm(Context& ctx, int channel, DssmOperation operation);
void StartDssmMassErase(Context& ctx, int channel);
void StartDssmFactoryReset(Context& ctx, int channel);

// A step's command has gone to the port and the step now waits for its
// answer. When nothing was sent (the port is closed, or the packet could not
// be built whole) there is nothing to wait for: the channel ends failed at
// once with a line that says why. A channel that already ended (its port
// hung up while the command went out) is left as it is.
void AwaitAnswer(Context& ctx, int channel, bool queued);

// Prepares a channel for a step. A non-zero time budget times the step and
// drives its gauge by ticks; otherwise the gauge counts up to limit.
void ArmChannel(Context& ctx, int channel, uint16_t timeBudget, uint16_t limit);
// Ends the channel's chain; the gauge turns red on failure, blue on success.
void FinishChannel(Context& ctx, int channel, bool failed);
// The gauge of an ended run: full, red or blue, and its outcome in words.
void ShowRunOutcome(Context& ctx, int channel, bool failed);

// Sets the channel's gauge position, kept within its maximum.
void SetGaugePosition(Controls& controls, int channel, int position);

}  // namespace quorlin
