/*
 * Reply handlers of the download chain, keyed by step code in a table that DownloadStepHandlers
 * returns. A result that is not good is reported and starts nothing more on that channel. After
 * the package, MSPM0 loads its driver first, then both families send the main blocks. MSP430 then
 * goes to information and BSL memory, while MSPM0 goes to the data flash when DataFlashStep is set
 * and otherwise completes.
 */
#include "link/command_packets.h"
#include "ops/result_texts.h"
#include "ops/standalone_download.h"
#include "ops/step_handlers.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/step_codes.h"

namespace quorlin {
namespace {

using BlockSender = bool (*)(ChannelTable& channels, int channel, const AppState& state, const Images& images,
                             uint16_t blockIndex);

// One good reply of a block loop: the next block, or true when the loop is done.
bool NextBlock(Context& ctx, int channel, BlockSender send) {
  Channel& ch = ctx.channels[channel];
  // The index counts kilobytes, so each reply advances it by one block's size and the gauge shows
  // that position.
  ch.BlockIndex += kBlockKB;
  SetGaugePosition(ctx.controls, channel, ch.BlockIndex);
  // Once the index reaches the total, the loop ends without sending.
  if (ch.BlockIndex >= ch.BlockTotal) return true;
  // Otherwise the next block goes out and its reply comes back to this same handler.
  AwaitAnswer(ctx, channel, send(ctx.channels, channel, ctx.state, ctx.images, ch.BlockIndex));
  return false;
}

void OnPackage(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  if (ctx.state.IsMSPM0)
    StartDownloadDriver(ctx, channel);
  else
    StartDownloadMain(ctx, channel);
}

void OnDriver(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  StartDownloadMain(ctx, channel);
}

void OnMainBlock(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  if (!NextBlock(ctx, channel, DownloadMainBlock)) return;
  if (!ctx.state.IsMSPM0)
    StartDownloadInfoBsl(ctx, channel);
  else if (ctx.state.DataFlashStep)
    StartDownloadDataFlash(ctx, channel);
  else
    CompleteDownload(ctx, channel);
}

void OnDataFlashBlock(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  if (NextBlock(ctx, channel, DownloadDataBlock)) CompleteDownload(ctx, channel);
}

void OnInfoBsl(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  CompleteDownload(ctx, channel);
}

constexpr StepHandler kDownloadHandlers[] = {
    {StepCode::DownloadStart, OnPackage},   {StepCode::DownloadDriver, OnDriver},
    {StepCode::DownloadMain, OnMainBlock},  {StepCode::DownloadDataFlash, OnDataFlashBlock},
    {StepCode::DownloadInfoBsl, OnInfoBsl},
};

}  // namespace

std::span<const StepHandler> DownloadStepHandlers() {
  return kDownloadHandlers;
}

}  // namespace quorlin
