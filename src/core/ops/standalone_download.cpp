#include "ops/standalone_download.h"

#include <algorithm>
#include <tuple>

#include "image/driver_file.h"
#include "link/channels.h"
#include "ops/collect_settings.h"
#include "link/command_packets.h"
#include "link/download_package.h"
#include "ops/engine_commands.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "wire/protocol.h"
#include "state/step_codes.h"

namespace quorlin {
namespace {

constexpr int kDriverGaugePosition = 3;

void CountDownloadsDone(Context& ctx) {
  const auto good = std::count_if(ctx.channels.begin(), ctx.channels.end(),
                                  [](const Channel& ch) { return ch.DownloadGood != 0; });
  ctx.state.DownloadsDone = static_cast<uint8_t>(good);
}

}  // namespace

void SpdBtnDownLoadClick(Context& ctx) {
  if (!CheckPreconditions(ctx, CommandNeeds{.File = true, .Locks = LockingCommand::Download}) || !CollectSettings(ctx)) return;
  // An MSPM0 programmer cannot program on its own without the flash driver;
  // the download would only stall at its driver step.
  if (ctx.state.IsMSPM0 && !ctx.state.DriverLoaded) {
    const std::string text = NoDriverText(ctx);
    AddInfoLine(ctx, text);
    ctx.prompter.ShowBox(BoxKind::Warning, text, BoxButtons::Ok);
    return;
  }
  StartOnIdleChannels(ctx, AutoSequenceRule::Keep, StartDownload);
}

void StartDownload(Context& ctx, int channel) {
  Channel& ch = ctx.channels[channel];
  // A programmer counts as downloaded only while its latest download is good:
  // a new download overwrites what it stored.
  ch.DownloadGood = 0;
  CountDownloadsDone(ctx);
  ch.StepState = StepCode::DownloadStart;
  PostChannelMessage(ctx, channel, PickText(ctx, TextId::StartDownload));
  ArmChannel(ctx, channel, 0, kDownloadPackageLimit);
  AwaitAnswer(ctx, channel,
              DownloadPackage(ctx, channel, static_cast<uint16_t>(ctx.random.Below(kDownloadKeyLimit))));
}

void StartDownloadDriver(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::DownloadDriver;
  ArmChannel(ctx, channel, kStepBudget, kDownloadDataKB);
  SetGaugePosition(ctx, channel, kDriverGaugePosition);
  AwaitAnswer(ctx, channel, DownloadDriver(ctx, channel));
}

void StartDownloadMain(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::DownloadMain;
  ArmChannel(ctx, channel, 0, ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, DownloadMainBlock(ctx, channel, 0));
}

void StartDownloadInfoBsl(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::DownloadInfoBsl;
  PostChannelMessage(ctx, channel, "Download Info/BSL Data.......");
  ArmChannel(ctx, channel, 0, kDownloadDataKB);
  AwaitAnswer(ctx, channel, DownloadDataBlock(ctx, channel));
}

void StartDownloadDataFlash(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::DownloadDataFlash;
  PostChannelMessage(ctx, channel, "Download Data Flash.......");
  ArmChannel(ctx, channel, kStepBudget, kDownloadDataKB);
  AwaitAnswer(ctx, channel, DownloadDataBlock(ctx, channel, 0));
}

void CompleteDownload(Context& ctx, int channel) {
  ctx.channels[channel].DownloadGood = 1;
  CountDownloadsDone(ctx);
  FinishChannel(ctx, channel, false);
  PostChannelMessage(ctx, channel, "Download Success!");
  // A port that refuses the frame has gone: its hang-up event unlinks the channel.
  std::ignore = ResetProgrammer(ctx, channel);
}

}  // namespace quorlin
