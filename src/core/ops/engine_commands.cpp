/*
 * Carries out the window's chip commands. Each command checks its needs in order, collects the
 * settings, checks that the first step's driver piece is available, then starts the step's chain
 * on every idle connected channel in port-list order. Every refusal is shown to the operator
 * before false is returned. The automatic run checks all its steps up front and, when online
 * serial numbers are on, wraps the starting of its channels in the begin and end of a serial run.
 */
#include "ops/engine_commands.h"

#include <algorithm>
#include <string>

#include "image/driver_file.h"
#include "link/receive_path.h"
#include "ops/collect_settings.h"
#include "ops/object_file_load.h"
#include "ops/operation_names.h"
#include "ops/production_records.h"
#include "ops/serial_numbers.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/step_codes.h"

namespace quorlin {
namespace {

constexpr CommandNeeds kChipOnly{};
constexpr CommandNeeds kChipAndFile{.File = true};

// The channels of the port list's slots: those a command looks at.
int ListedChannels(int channelCount) {
  // Capped at kChannelCount so that no index goes past the channel table.
  return std::min<int>(channelCount, kChannelCount);
}

void InformationBox(Context& ctx, TextId text) {
  ctx.prompter.ShowBox(BoxKind::Information, PickText(ctx, text), BoxButtons::Ok);
}

}  // namespace

void WarnOperator(MessagePanel& panel, const Clock& clock, Prompter& prompter, const std::string& text,
                  BoxKind kind) {
  AddInfoLine(panel, clock, text);
  prompter.ShowBox(kind, text, BoxButtons::Ok);
}

// The first failed need shows its box and stops. The file's ready check runs only for commands
// that need the file, and the permanent-lock consent comes last.
bool CheckPreconditions(Context& ctx, const CommandNeeds& needs) {
  if (!ctx.state.ChipChosen) {
    InformationBox(ctx, TextId::ChooseChipFirst);
    return false;
  }
  if (needs.File && !ctx.state.ImageLoaded) {
    InformationBox(ctx, TextId::LoadFileFirst);
    return false;
  }
  if (needs.File && !ImageReady(ctx)) return false;
  if (needs.Channel1 && !ctx.channels[0].Connected) {
    InformationBox(ctx, needs.Channel1Missing);
    return false;
  }
  return PermanentLockCleared(ctx, needs.Locks);
}

bool ImageReady(Context& ctx) {
  const std::string refusal = ImageRefusalText(ctx);
  if (refusal.empty()) return true;
  WarnOperator(ctx.panel, ctx.clock, ctx.prompter, refusal);
  return false;
}

bool ChannelsIdle(Context& ctx, std::span<const int> channels) {
  std::string busy;
  for (const int k : channels) {
    // Invalid indices are skipped, and names are 1-based, e.g. busy channels 0 and 2 give "C1,
    // C3".
    if (!ValidChannel(k) || !ctx.channels[k].Busy) continue;
    if (!busy.empty()) busy += ", ";
    busy += "C" + std::to_string(k + 1);
  }
  if (busy.empty()) return true;
  AddInfoLine(ctx.panel, ctx.clock, FormatText(ctx, TextId::ChannelsBusy, busy.c_str()));
  return false;
}

void StartOnIdleChannels(Context& ctx, AutoSequenceRule rule, ChannelStarter first, const char* operation) {
  // The list is fixed before any starter runs, so a channel that becomes busy when started does
  // not change who takes part.
  const std::vector<int> takingPart = ChannelsTakingPart(ctx.channels, ctx.state.ChannelCount);
  // Every listed slot is reset, even one that takes no part.
  for (int k = 0; k < ListedChannels(ctx.state.ChannelCount); ++k) {
    Channel& ch = ctx.channels[k];
    ResetRx(ch);
    if (rule == AutoSequenceRule::Clear) ch.AutoSequence = 0;
  }
  for (const int k : takingPart) {
    // A chain starts without a serial number; only an automatic run's starter gives it one.
    ctx.channels[k].Serial = OnlineSerial{};
    PrepareChipAttempt(ctx.channels, k, ctx.records, operation);
    first(ctx, k);
  }
}

bool IdleAndConnected(const Channel& ch) {
  return !ch.Busy && ch.Connected;
}

std::vector<int> ChannelsTakingPart(const ChannelTable& channels, int channelCount) {
  std::vector<int> takingPart;
  for (int k = 0; k < ListedChannels(channelCount); ++k)
    if (IdleAndConnected(channels[k])) takingPart.push_back(k);
  return takingPart;
}

bool DriverReadyFor(Context& ctx, std::initializer_list<StepCode> steps) {
  std::string message;
  for (const StepCode step : steps) {
    // Stops at the first step without its piece and warns with that piece's message.
    if (DriverPieceAvailable(ctx, step, message)) continue;
    WarnOperator(ctx.panel, ctx.clock, ctx.prompter, message);
    return false;
  }
  return true;
}

bool RunChipCommand(Context& ctx, const CommandNeeds& needs, AutoSequenceRule rule, ChannelStarter first,
                    StepCode firstStep, const char* operation) {
  // Short-circuit order: the settings are collected only after the preconditions pass, and the
  // driver check sees the collected state.
  if (!CheckPreconditions(ctx, needs) || !CollectSettings(ctx) || !DriverReadyFor(ctx, {firstStep}))
    return false;
  StartOnIdleChannels(ctx, rule, first, operation);
  return true;
}

void SpdBtnBlankChkClick(Context& ctx) {
  RunChipCommand(ctx, kChipOnly, AutoSequenceRule::Clear, StartBlankCheck, StepCode::BlankCheck,
                 operation_name::kBlank);
}

void SpdBtnEraseClick(Context& ctx) {
  RunChipCommand(ctx, kChipOnly, AutoSequenceRule::Clear, StartErase, StepCode::Erase,
                 operation_name::kErase);
}

void SpdBtnProgClick(Context& ctx) {
  RunChipCommand(ctx, CommandNeeds{.File = true, .Locks = LockingCommand::Program}, AutoSequenceRule::Clear,
                 StartProgramMain, StepCode::ProgramMain, operation_name::kProgram);
}

void SpdBtnVerifyClick(Context& ctx) {
  RunChipCommand(ctx, kChipAndFile, AutoSequenceRule::Clear, StartVerify, StepCode::Verify,
                 operation_name::kVerify);
}

void SpdBtnWtNoMAClick(Context& ctx) {
  RunChipCommand(ctx, CommandNeeds{.File = true, .Locks = LockingCommand::WriteNonmain},
                 AutoSequenceRule::Clear, StartWriteNonmain, StepCode::WriteConfig, operation_name::kNonmain);
}

void SpdBtnFuseClick(Context& ctx) {
  RunChipCommand(ctx, CommandNeeds{.Locks = LockingCommand::Fuse}, AutoSequenceRule::Clear,
                 StartWriteLockBits, StepCode::WriteConfig, operation_name::kFuse);
}

void AutoProg1Click(Context& ctx) {
  if (!CheckPreconditions(ctx, CommandNeeds{.File = true, .Locks = LockingCommand::Auto}) ||
      !CollectSettings(ctx))
    return;
  const AppState& s = ctx.state;
  // MSPM0 with NONMAIN on ends in a configuration write, otherwise in Verify, so the last step can
  // be checked twice.
  const StepCode lastStep = s.IsMSPM0 && s.NonmainEnable ? StepCode::WriteConfig : StepCode::Verify;
  if (!DriverReadyFor(ctx, {StepCode::Erase, StepCode::ProgramMain, StepCode::Verify, lastStep})) return;
  if (!OnlineSerialNumbersOn(ctx.controls)) {
    StartOnIdleChannels(ctx, AutoSequenceRule::Keep, StartAutoErase, operation_name::kAuto);
    return;
  }
  // If the serial run cannot begin, no channel starts; otherwise it ends after every channel has
  // been started.
  if (!BeginOnlineSerialRun(ctx)) return;
  StartOnIdleChannels(ctx, AutoSequenceRule::Keep, StartAutoEraseWithSerialNumber, operation_name::kAuto);
  EndOnlineSerialRun(ctx);
}

void DSSMMASSERASE1Click(Context& ctx) {
  RunChipCommand(ctx, kChipOnly, AutoSequenceRule::Clear, StartDssmMassErase, StepCode::Dssm,
                 operation_name::kDssmErase);
}

void DSSMFactoryReset1Click(Context& ctx) {
  RunChipCommand(ctx, kChipOnly, AutoSequenceRule::Clear, StartDssmFactoryReset, StepCode::Dssm,
                 operation_name::kDssmReset);
}

void ButtonDSSMClick(Context& ctx) {
  DSSMFactoryReset1Click(ctx);
}

void CheckFuseBtnClick(Context& ctx) {
  // The result is dropped: the command only shows a box for a missing need.
  CheckPreconditions(ctx, CommandNeeds{.Channel1 = true});
}

}  // namespace quorlin
