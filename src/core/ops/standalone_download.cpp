#include "ops/standalone_download.h"

#include <algorithm>
#include <tuple>

#include "image/driver_file.h"
#include "link/channels.h"
#include "link/command_packets.h"
#include "link/download_block.h"
#include "link/download_package.h"
#include "ops/collect_settings.h"
#include "ops/engine_commands.h"
#include "ops/production_records.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/step_codes.h"
#include "state/text_format.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

constexpr int kDriverGaugePosition = 3;

// At most this many numbers are reserved for one download: every one that
// ends unused becomes a row of its own.
constexpr uint64_t kSeriesNumbersMax = 100000;

// With a series in force and serial numbers on, the numbers of every found
// programmer's count limit are reserved at once and become the download's
// SnLow, SnStep and SnLength, interleaved as the download blocks hand them
// out. False when the download must not start (a line said why).
bool ReserveDownloadNumbers(Context& ctx) {
  AppState& s = ctx.state;
  if (ctx.serialSeries.empty() || s.SnMode == 0) return true;
  const size_t takingPart = ChannelsTakingPart(ctx.channels, ctx.state.ChannelCount).size();
  // No programmer found: the download starts nowhere, as it does without a
  // series, and there is nothing to refuse or to reserve.
  if (s.DevicesFound == 0 && takingPart == 0) return true;
  if (!s.CountLimitOn || s.CountLimit <= 0) {
    WarnOperator(ctx.panel, ctx.clock, ctx.prompter, PickText(ctx, TextId::SeriesNeedsCountLimit));
    return false;
  }
  // The blocks interleave the numbers over the programmers found: each of
  // them must take part, or its share would be handed to nobody.
  if (takingPart != size_t{s.DevicesFound}) {
    WarnOperator(ctx.panel, ctx.clock, ctx.prompter, PickText(ctx, TextId::SeriesNeedsAllProgrammers));
    return false;
  }
  const uint64_t count = uint64_t{static_cast<uint32_t>(s.CountLimit)} * s.DevicesFound;
  if (count > kSeriesNumbersMax) {
    WarnOperator(
        ctx.panel, ctx.clock, ctx.prompter,
        FormatText(ctx, TextId::SeriesDownloadTooMany, static_cast<unsigned long long>(kSeriesNumbersMax)));
    return false;
  }
  // The download block gives each programmer the step between its own numbers,
  // the series' step times the programmers, in 16 bits: a wider one would make
  // the programmers burn numbers other than those reserved. A series keeps its
  // step, so it is checked before any number is taken.
  const auto series = FindSeriesInForce(ctx);
  if (!series) return false;
  if (series->Step > UINT16_MAX / s.DevicesFound) {
    WarnOperator(ctx.panel, ctx.clock, ctx.prompter,
                 FormatText(ctx, TextId::SeriesStepTooWide, static_cast<unsigned long long>(series->Step),
                            static_cast<unsigned>(s.DevicesFound)));
    return false;
  }
  const auto numbers = ReserveSeriesNumbers(ctx, static_cast<uint32_t>(count));
  if (!numbers) return false;
  s.SnLow = static_cast<uint32_t>(numbers->First);
  s.SnHigh = static_cast<uint32_t>(numbers->First >> 32);
  s.SnStep = static_cast<uint16_t>(numbers->Step);
  s.SnLength = numbers->Length == kSnLengthLong ? kSnLengthLong : kSnLengthShort;
  return true;
}

void CountDownloadsDone(const ChannelTable& channels, RunState& run) {
  const auto good =
      std::count_if(channels.begin(), channels.end(), [](const Channel& ch) { return ch.DownloadGood != 0; });
  run.DownloadsDone = static_cast<uint8_t>(good);
}

}  // namespace

void SpdBtnDownLoadClick(Context& ctx) {
  if (!CheckPreconditions(ctx, CommandNeeds{.File = true, .Locks = LockingCommand::Download}) ||
      !CollectSettings(ctx))
    return;
  // An MSPM0 programmer cannot program on its own without the flash driver;
  // the download would only stall at its driver step.
  if (ctx.state.IsMSPM0 && !ctx.state.DriverLoaded) {
    WarnOperator(ctx.panel, ctx.clock, ctx.prompter, NoDriverText(ctx));
    return;
  }
  if (!ReserveDownloadNumbers(ctx)) return;
  StartOnIdleChannels(ctx, AutoSequenceRule::Keep, StartDownload, nullptr);
}

void StartDownload(Context& ctx, int channel) {
  Channel& ch = ctx.channels[channel];
  // A programmer counts as downloaded only while its latest download is good:
  // a new download overwrites what it stored.
  ch.DownloadGood = 0;
  CountDownloadsDone(ctx.channels, ctx.state);
  const AppState& s = ctx.state;
  const ProgrammerNumbers numbers = DownloadSerialNumbers(ctx.channels, channel, ctx.state);
  const uint32_t count = s.SnMode == 0    ? 0
                         : s.CountLimitOn ? static_cast<uint32_t>(s.CountLimit)
                                          : UINT32_MAX;
  StandaloneNumbers handed;
  handed.Reserved = ctx.serialSeries.empty() ? 0 : 1;
  handed.Length = s.SnLength;
  handed.First = numbers.First;
  handed.Step = numbers.Step;
  handed.Count = count;
  HandOutStandaloneNumbers(ctx.channels, channel, ctx.state, ctx.records, handed);
  ch.StepState = StepCode::DownloadStart;
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, PickText(ctx, TextId::StartDownload));
  ArmChannel(ctx, channel, 0, kDownloadPackageLimit);
  AwaitAnswer(ctx, channel,
              DownloadPackage(ctx, channel, static_cast<uint16_t>(ctx.random.Below(kDownloadKeyLimit))));
}

void StartDownloadDriver(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::DownloadDriver;
  ArmChannel(ctx, channel, kStepBudget, kDownloadDataKB);
  SetGaugePosition(ctx.controls, channel, kDriverGaugePosition);
  AwaitAnswer(ctx, channel, DownloadDriver(ctx.channels, channel, ctx.state, ctx.images));
}

void StartDownloadMain(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::DownloadMain;
  ArmChannel(ctx, channel, 0, ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, DownloadMainBlock(ctx.channels, channel, ctx.state, ctx.images, 0));
}

void StartDownloadInfoBsl(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::DownloadInfoBsl;
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Download Info/BSL Data.......");
  ArmChannel(ctx, channel, 0, kDownloadDataKB);
  AwaitAnswer(ctx, channel, DownloadDataBlock(ctx.channels, channel, ctx.state, ctx.images));
}

void StartDownloadDataFlash(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::DownloadDataFlash;
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Download Data Flash.......");
  ArmChannel(ctx, channel, kStepBudget, kDownloadDataKB);
  AwaitAnswer(ctx, channel, DownloadDataBlock(ctx.channels, channel, ctx.state, ctx.images, 0));
}

void CompleteDownload(Context& ctx, int channel) {
  ctx.channels[channel].DownloadGood = 1;
  CountDownloadsDone(ctx.channels, ctx.state);
  FinishChannel(ctx, channel, false);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Download Success!");
  // A port that refuses the frame has gone: its hang-up event unlinks the channel.
  std::ignore = ResetProgrammer(ctx.channels, channel);
}

}  // namespace quorlin
