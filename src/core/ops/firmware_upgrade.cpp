/*
 * Sends the loaded firmware image to one or more programmers, one block per reply.
 * StartFirmwareUpgrade arms a channel with the block count from FwStart and FwEnd and sends block
 * 0. Each reply reaches OnFirmwareBlock through the step handler table, which moves the gauge and
 * BlockIndex on and sends the next block until BlockTotal is reached. It then sends the finish
 * command without waiting for it and ends the channel, reporting either the first failed block and
 * result or completion. DoFirmwareUpgrade1Click checks the file, then starts every found channel
 * once they are all idle.
 */
#include "ops/firmware_upgrade.h"

#include <filesystem>
#include <tuple>
#include <vector>

#include "link/channels.h"
#include "link/command_packets.h"
#include "link/receive_path.h"
#include "ops/engine_commands.h"
#include "ops/firmware_file.h"
#include "ops/step_handlers.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/step_codes.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

void SendBlock(Context& ctx, int channel, uint16_t blockNumber) {
  AwaitAnswer(ctx, channel,
              FirmwareBlock(ctx.channels, channel, ctx.random, blockNumber, ctx.images.FirmwareImage));
}

// Every reply moves the upgrade on, whatever its result; a failure is
// remembered so that the channel does not end as if all went well.
void OnFirmwareBlock(Context& ctx, int channel, const Reply& reply) {
  Channel& ch = ctx.channels[channel];
  // Only the first failure is kept; later bad replies do not change which block and result are
  // reported.
  if (!IsGoodResult(reply.Result) && ch.FirmwareFailedResult == 0) {
    ch.FirmwareFailedBlock = ch.BlockIndex;
    ch.FirmwareFailedResult = reply.Result;
  }
  SetGaugePosition(ctx.controls, channel, ctx.controls.Gauges[channel].Position + 1);
  ++ch.BlockIndex;
  // Example: with BlockTotal 8 and blocks counted from 0, the replies to blocks 0 to 6 send blocks
  // 1 to 7, and the reply to block 7 falls through to the finish.
  if (ch.BlockIndex < ch.BlockTotal) return SendBlock(ctx, channel, ch.BlockIndex);
  std::ignore = FirmwareFinish(ctx.channels, channel);  // nothing waits for its answer
  const int number = channel + 1;
  if (ch.FirmwareFailedResult != 0) {
    FinishChannel(ctx, channel, true);
    PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                       Format("Firmware %d Upgrade Failed: Block %d Error=0x%02X!", number,
                              ch.FirmwareFailedBlock, ch.FirmwareFailedResult));
    return;
  }
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                     Format("Firmware %d Upgrade Completed!", number));
  FinishChannel(ctx, channel, false);
}

constexpr StepHandler kFirmwareHandlers[] = {{StepCode::FirmwareUpgrade, OnFirmwareBlock}};

}  // namespace

std::span<const StepHandler> FirmwareStepHandlers() {
  return kFirmwareHandlers;
}

void StartFirmwareUpgrade(Context& ctx, int channel) {
  const AppState& s = ctx.state;
  // Does nothing for an unusable firmware file or an invalid channel, so callers need not check
  // either.
  if (!s.FirmwareFileOk || !ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  ch.Connected = 1;
  ch.StepState = StepCode::FirmwareUpgrade;
  ArmChannel(ctx, channel, 0, FirmwareBlockCount(s.FwStart, s.FwEnd));
  // The failure record is cleared for each run, so a failure from an earlier run is not reported
  // again.
  ch.FirmwareFailedBlock = 0;
  ch.FirmwareFailedResult = 0;
  const int number = channel + 1;
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                     FormatText(ctx, TextId::FirmwareUpgradeStart, number));
  SendBlock(ctx, channel, 0);
}

void DoFirmwareUpgrade1Click(Context& ctx) {
  AppState& s = ctx.state;
  std::error_code error;
  // The file's presence is checked on disk on each click, separately from whether it loaded; a
  // missing file also clears FirmwareFileOk.
  if (!std::filesystem::exists(s.ProgramDir + kFirmwareFileName, error)) {
    s.FirmwareFileOk = 0;
    ctx.prompter.ShowBox(BoxKind::Information, FirmwareNotFoundText(ctx), BoxButtons::Ok);
    return;
  }
  if (!s.FirmwareFileOk) {
    ctx.prompter.ShowBox(BoxKind::Information, "No Device is Connected!", BoxButtons::Ok);
    return;
  }
  // The channels whose programmer answered, wherever they sit in the port list.
  std::vector<int> found;
  for (int k = 0; k < kChannelCount; ++k)
    if (ctx.channels[k].ProgrammerFound) found.push_back(k);
  // ChannelsIdle is asked once for the whole set, so either every found channel starts or none
  // does.
  if (!ChannelsIdle(ctx, found)) return;
  for (const int k : found) {
    // Each upgrade starts with empty receive state for its channel.
    ResetRx(ctx.channels[k]);
    StartFirmwareUpgrade(ctx, k);
  }
}

}  // namespace quorlin
