/*
 * Starts each chip operation on one channel and ends channels. Every starter calls Begin, which
 * sets the step, posts its message and arms the channel, then passes whether its command was
 * queued to AwaitAnswer. ArmChannel marks the channel busy and sets its time-out and gauge.
 * FinishChannel clears these, closes the chip attempt and shows the outcome.
 */
#include "ops/step_starters.h"

#include <algorithm>
#include <string>

#include "image/driver_file.h"
#include "link/channels.h"
#include "link/command_packets.h"
#include "ops/production_records.h"
#include "state/context.h"
#include "state/step_codes.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

// The step must be set before the command goes out, because UnsentCommandText reads it to explain
// a failed send. ArmChannel must run first too, because AwaitAnswer ignores a channel that is not
// busy.
void Begin(Context& ctx, int channel, StepCode step, const std::string& message, uint16_t budget,
           uint16_t limit) {
  ctx.channels[channel].StepState = step;
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, message);
  ArmChannel(ctx, channel, budget, limit);
}

// Why the command of the channel's step was not sent.
std::string UnsentCommandText(const Context& ctx, int channel) {
  const Channel& ch = ctx.channels[channel];
  // The checks run in order and the first reason wins. First comes a missing or closed port, named
  // in the text (the name is empty when there is no port). Next comes a missing driver piece,
  // whose own message is returned. Then a step that carries a driver piece is reported as too
  // long. Anything else means the packet was not built.
  if (ch.Port == nullptr || !ch.Port->IsOpen()) {
    const std::string port = ch.Port == nullptr ? std::string() : ch.Port->Name();
    return FormatText(ctx, TextId::PortNotOpen, port.c_str());
  }
  std::string message;
  if (!DriverPieceAvailable(ctx, ch.StepState, message)) return message;
  if (StepCarriesDriverPiece(ctx.state, ch.StepState)) return PickText(ctx, TextId::DriverPieceTooLong);
  return PickText(ctx, TextId::PacketNotBuilt);
}

// The reason is posted before the chain ends failed, so the gauge turns red.
void EndUnsent(Context& ctx, int channel, const std::string& why) {
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, why);
  FinishChannel(ctx, channel, true);
}

}  // namespace

void AwaitAnswer(Context& ctx, int channel, bool queued) {
  // There is nothing to do when the command was queued, or when the channel already ended while
  // sending and Busy is clear.
  if (queued || !ValidChannel(channel) || !ctx.channels[channel].Busy) return;
  EndUnsent(ctx, channel, UnsentCommandText(ctx, channel));
}

void ArmChannel(Context& ctx, int channel, uint16_t timeBudget, uint16_t limit) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  Gauge& gauge = ctx.controls.Gauges[channel];
  ch.BlockIndex = 0;
  ch.Busy = 1;
  ch.BlockTotal = limit;
  // With a budget, the watchdog advances the gauge once per tick and times out when the ticks run
  // out: the erase's 1000 gives a gauge of 1000. Without a budget, the default time-out applies
  // and the gauge runs to limit.
  if (timeBudget != 0) {
    ch.TimeoutTicks = timeBudget;
    ch.TimedProgress = 1;
    gauge.MaxValue = timeBudget;
  } else {
    ch.TimeoutTicks = kDefaultStepTimeoutTicks;
    ch.TimedProgress = 0;
    gauge.MaxValue = limit;
  }
  gauge.Position = 2;
  gauge.Colour = GaugeColour::Blue;
  gauge.Outcome = GaugeOutcome::None;
  gauge.OutcomeText.clear();
  OpenChipAttempt(ctx.channels, channel, ctx.state, ctx.records);
}

void FinishChannel(Context& ctx, int channel, bool failed) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  ch.Busy = 0;
  // With the idle step, FindStepHandler finds no handler, so a late reply to the ended step is
  // ignored.
  ch.StepState = kStepIdle;
  ch.TimeoutTicks = 0;
  CloseChipAttempt(ctx.channels, channel, ctx.state, ctx.records, failed);
  ch.Serial = OnlineSerial{};  // the chain's serial number ends with it
  ShowRunOutcome(ctx, channel, failed);
}

void ShowRunOutcome(Context& ctx, int channel, bool failed) {
  Gauge& gauge = ctx.controls.Gauges[channel];
  gauge.Colour = failed ? GaugeColour::Red : GaugeColour::Blue;
  // The gauge is filled to its maximum, whatever position the step reached.
  gauge.Position = gauge.MaxValue;
  gauge.Outcome = failed ? GaugeOutcome::Failed : GaugeOutcome::Good;
  gauge.OutcomeText = failed ? PickText(ctx, TextId::GaugeFailed) : PickText(ctx, TextId::GaugeGood);
}

void SetGaugePosition(Controls& controls, int channel, int position) {
  Gauge& gauge = controls.Gauges[channel];
  // Taking the max with 0 keeps the clamp's upper bound at or above its lower one. With MaxValue
  // 64, a position of 70 gives 64 and -3 gives 0; a negative MaxValue gives 0.
  gauge.Position = std::clamp(position, 0, std::max(gauge.MaxValue, 0));
}

void StartBlankCheck(Context& ctx, int channel) {
  Begin(ctx, channel, StepCode::BlankCheck, PickText(ctx, TextId::StartBlankCheck), kBlankCheckBudget,
        ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, ChipCommand(ctx, channel, ChipOperation::BlankCheck));
}

void StartErase(Context& ctx, int channel) {
  Begin(ctx, channel, StepCode::Erase, PickText(ctx, TextId::StartErase), kEraseBudget,
        ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, ChipCommand(ctx, channel, ChipOperation::Erase));
}

void StartAutoErase(Context& ctx, int channel) {
  // Marks the run as automatic, then starts an ordinary erase.
  ctx.channels[channel].AutoSequence = 1;
  StartErase(ctx, channel);
}

void StartProgramMain(Context& ctx, int channel) {
  // No time budget here, so the time-out is kDefaultStepTimeoutTicks and the gauge counts up to
  // the flash size in KB. Block 0 is sent first.
  Begin(ctx, channel, StepCode::ProgramMain, PickText(ctx, TextId::StartProgramMain), 0,
        ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, ProgramMainBlock(ctx, channel, 0));
}

void StartVerify(Context& ctx, int channel) {
  Begin(ctx, channel, StepCode::Verify, PickText(ctx, TextId::StartVerify), kStepBudget,
        ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, ChipCommand(ctx, channel, ChipOperation::Verify));
}

void StartVerifyAfterBsl(Context& ctx, int channel) {
  // Counts up to FlashSizeSnapshot instead of OpFlashSizeKB, with a fixed English message.
  Begin(ctx, channel, StepCode::Verify, "Do Main Flash Verification......", kStepBudget,
        ctx.state.FlashSizeSnapshot);
  AwaitAnswer(ctx, channel, ChipCommand(ctx, channel, ChipOperation::Verify));
}

void StartWriteNonmain(Context& ctx, int channel) {
  Begin(ctx, channel, StepCode::WriteConfig, PickText(ctx, TextId::StartWriteNonmain), kStepBudget,
        ctx.state.OpFlashSizeKB);
  // An MSP430 has no NONMAIN: its information memory must not get these bytes.
  if (!ctx.state.IsMSPM0) return EndUnsent(ctx, channel, PickText(ctx, TextId::NonmainMspm0Only));
  AwaitAnswer(ctx, channel, WriteNonmain(ctx, channel));
}

void StartWriteLockBits(Context& ctx, int channel) {
  Begin(ctx, channel, StepCode::WriteConfig, PickText(ctx, TextId::StartWriteLockBits), kStepBudget,
        ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, ChipCommand(ctx, channel, ChipOperation::WriteLockBits));
}

void StartProgramInfo(Context& ctx, int channel) {
  Begin(ctx, channel, StepCode::ProgramInfo, "Programming Info Data......", kStepBudget,
        ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, ProgramInfoBlock(ctx.channels, channel, ctx.state, ctx.images));
}

void StartProgramBsl(Context& ctx, int channel) {
  Begin(ctx, channel, StepCode::ProgramBsl, "Programming BSL Memory......", kStepBudget,
        ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, ProgramBslBlock(ctx.channels, channel, ctx.state, ctx.images, 0));
}

void StartDssm(Context& ctx, int channel, DssmOperation operation) {
  // Only MassErase picks the mass-erase message; any other operation gets the factory-reset one.
  const char* message = operation == DssmOperation::MassErase ? "Handle Chip RSSD Mass Erasing......"
                                                              : "Handle Chip RSSD-Factory Reset......";
  Begin(ctx, channel, StepCode::Dssm, message, kEraseBudget, ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, DssmCommand(ctx.channels, channel, ctx.state, ctx.random, operation));
}

void StartDssmMassErase(Context& ctx, int channel) {
  StartDssm(ctx, channel, DssmOperation::MassErase);
}

void StartDssmFactoryReset(Context& ctx, int channel) {
  StartDssm(ctx, channel, DssmOperation::FactoryReset);
}

}  // namespace quorlin
