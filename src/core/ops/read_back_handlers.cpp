/*
 * Handles the programmer's replies to the read-back steps and copies the chip memory they carry
 * into the shared images. Each handler works the same way. It hands a bad result code to
 * ReportResult, uses TakeData to drop a reply that is too short, copies the data, then ends the
 * channel as not failed and refreshes a view. Main flash is read as a chain: each reply stores one
 * block and sends the read for the next one until BlockTotal is reached. After the last block the
 * main checksums are recomputed, and the info read follows when the chip has info segments. A
 * read-address reply is only dumped to the panel, not stored.
 */
#include <algorithm>

#include "image/checksums.h"
#include "link/channels.h"
#include "link/command_packets.h"
#include "ops/memory_views.h"
#include "ops/nonmain_view.h"
#include "ops/read_back.h"
#include "ops/result_texts.h"
#include "ops/step_handlers.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/step_codes.h"
#include "wire/framing.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

// Copies whole 16-byte rows into MainImage from the row of `address`; the row
// number is kept to 16 bits, as the views count rows.
void CopyToMainRows(Images& images, uint32_t address, std::span<const uint8_t> bytes) {
  // Any offset of address inside its row is dropped, so the bytes always start at the first byte
  // of that row.
  const uint32_t firstRow = address / kImageRowSize;
  // A last row that is only partly filled is still copied: with 40 bytes and a row size of 16, r
  // runs 0, 1, 2, and the last copy takes 8 bytes.
  for (size_t r = 0; r * kImageRowSize < bytes.size(); ++r) {
    const auto row =
        bytes.subspan(r * kImageRowSize, std::min<size_t>(kImageRowSize, bytes.size() - r * kImageRowSize));
    std::copy(row.begin(), row.end(), MainImageRow(images, static_cast<uint16_t>(firstRow + r)));
  }
}

// The first `count` data bytes of the reply, or nothing after the chain was
// ended with a packet error because the reply holds fewer: bytes that never
// arrived must not reach the image.
std::optional<std::span<const uint8_t>> TakeData(Context& ctx, int channel, const Reply& reply,
                                                 size_t count) {
  const std::span<const uint8_t> data = ReplyData(reply.Packet);
  if (data.size() < count) {
    ReportResult(ctx, kResultFrameError, channel);
    return std::nullopt;
  }
  return data.first(count);
}

void OnReadMain(Context& ctx, int channel, const Reply& reply) {
  // The main read needs a result of exactly 0, whereas the other read steps accept anything
  // IsGoodResult allows; any other code ends the chain through ReportResult.
  if (reply.Result != 0) return ReportResult(ctx, reply.Result, channel);
  const auto data = TakeData(ctx, channel, reply, kImageBlockSize);
  if (!data) return;
  Channel& ch = ctx.channels[channel];
  // Each block's address is MainFlashStart plus kBlockIndexBytes per unit of BlockIndex.
  CopyToMainRows(ctx.images, ctx.state.MainFlashStart + kBlockIndexBytes * ch.BlockIndex, *data);
  // BlockIndex counts in the same units as BlockTotal, and the gauge shows one step past it.
  ch.BlockIndex += kBlockKB;
  SetGaugePosition(ctx.controls, channel, ch.BlockIndex + 1);
  if (ch.BlockIndex < ch.BlockTotal) {
    // The next block's reply comes back into this same handler, so the chain runs one block per
    // reply.
    AwaitAnswer(ctx, channel, ReadMainBlock(ctx, channel, ch.BlockIndex));
    return;
  }
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Read Chip Memory Success!");
  // The checksums are recomputed only once the whole image has arrived.
  RecomputeMainChecksums(ctx.state, ctx.images);
  // Passing false to FinishChannel ends the channel as not failed when no info read follows.
  if (ctx.state.InfoSegCount != 0)
    StartReadInfo(ctx, channel);
  else
    FinishChannel(ctx, channel, false);
  ShowImageViews(ctx);
}

size_t InfoBytes(const ChipMap& chip) {
  return size_t{chip.InfoSegCount} * kInfoSegmentSize;
}

void OnReadInfo(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  // The info read expects InfoSegCount × kInfoSegmentSize bytes; see InfoBytes.
  const auto data = TakeData(ctx, channel, reply, InfoBytes(ctx.state));
  if (!data) return;
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Read Chip Info Data Success!");
  CopyToMainRows(ctx.images, ctx.state.InfoFlashStart, *data);
  FinishChannel(ctx, channel, false);
  ShowInfoView(ctx);
}

void OnReadNonmain(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  const auto data = TakeData(ctx, channel, reply, InfoBytes(ctx.state));
  if (!data) return;
  auto& nonmain = ctx.images.NonmainImage;
  // The copy stops at the smaller of the data and the NONMAIN image, so extra bytes are dropped
  // and a short copy leaves the rest of the image as it was.
  std::copy_n(data->begin(), std::min(data->size(), nonmain.size()), nonmain.begin());
  FinishChannel(ctx, channel, false);
  ShowNonmainView(ctx);
}

void OnReadBsl(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  const AppState& s = ctx.state;
  // Counts whole rows from start to end inclusive. With start 0x1000, end 0x13FF and 16-byte rows,
  // this gives 0x3FF/16 + 1 = 64 rows. An end below the start gives 0 rows, so nothing is copied.
  const size_t rows =
      s.BslFlashEnd < s.BslFlashStart ? 0 : (s.BslFlashEnd - s.BslFlashStart) / kImageRowSize + 1;
  const auto data = TakeData(ctx, channel, reply, rows * kImageRowSize);
  if (!data) return;
  CopyToMainRows(ctx.images, s.BslFlashStart, *data);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Read Chip BSL Memory Success!");
  ShowBslView(ctx);
  FinishChannel(ctx, channel, false);
}

void OnReadAddress(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  FinishChannel(ctx, channel, false);
  const AppState& s = ctx.state;
  ctx.panel.Append("> Read Address Memory Data below: ");
  // The dump is built from the requested address and length and from all the reply's data; this
  // path does not go through TakeData.
  for (const std::string& line : ReadAddressDumpLines(s.ReadAddress, s.ReadLength, ReplyData(reply.Packet)))
    ctx.panel.Append(line);
}

// Pairs each read-back step code with its reply handler; ReadBackStepHandlers hands the whole
// table out as a span.
constexpr StepHandler kReadBackHandlers[] = {
    {StepCode::ReadMain, OnReadMain},       {StepCode::ReadInfo, OnReadInfo},
    {StepCode::ReadNonmain, OnReadNonmain}, {StepCode::ReadBsl, OnReadBsl},
    {StepCode::ReadAddress, OnReadAddress},
};

}  // namespace

std::span<const StepHandler> ReadBackStepHandlers() {
  return kReadBackHandlers;
}

}  // namespace quorlin
