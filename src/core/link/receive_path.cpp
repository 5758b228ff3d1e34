#include "link/receive_path.h"

#include <algorithm>
#include <cstring>

#include "app/context.h"
#include "link/channels.h"
#include "link/framing.h"
#include "link/port_discovery.h"
#include "ops/response_dispatch.h"

namespace quorlin {
namespace {

bool ValidChannel(int channel) {
  return channel >= 0 && channel < kChannelCount;
}

// Moves the bytes not yet cut into frames to the front of RxBuf.
void Compact(Channel& ch) {
  if (ch.RxHead == 0) return;
  const size_t left = ch.RxCount - ch.RxHead;
  if (left > 0) std::memmove(ch.RxBuf.data(), ch.RxBuf.data() + ch.RxHead, left);
  ch.RxCount = static_cast<uint16_t>(left);
  ch.RxHead = 0;
}

// RxBuf is full and holds no complete frame, only noise before an opening
// delimiter and the frame it opens. The noise goes; a frame that fills the
// buffer by itself could never fit FrameBuf, so it goes too.
void MakeRoom(Channel& ch) {
  const auto* opener = static_cast<const uint8_t*>(std::memchr(ch.RxBuf.data(), kFrameDelimiter, ch.RxCount));
  size_t drop = opener == nullptr ? ch.RxCount : static_cast<size_t>(opener - ch.RxBuf.data());
  if (drop == 0) drop = ch.RxCount;
  ch.RxDroppedBytes += static_cast<uint32_t>(drop);
  ch.RxHead = static_cast<uint16_t>(drop);
  Compact(ch);
}

void HandOver(Context& ctx, int channel, std::span<const uint8_t> rawFrame) {
  if (!ctx.channels[channel].Connected) {
    HandleIdentityReply(ctx, channel, rawFrame);
  } else {
    DispatchResponse(ctx, channel, rawFrame);
  }
}

// Hands on every complete frame, one handler at a time.
void CutFrames(Context& ctx, int channel) {
  Channel& ch = ctx.channels[channel];
  for (;;) {
    size_t pos = ch.RxHead;
    size_t length = 0;
    if (!ExtractFrame(std::span<const uint8_t>(ch.RxBuf.data(), ch.RxCount), pos, ch.FrameBuf, length)) break;
    ch.RxHead = static_cast<uint16_t>(pos);
    HandOver(ctx, channel, std::span<const uint8_t>(ch.FrameBuf.data(), length));
  }
  Compact(ch);
}

// Appends a chunk, in pieces when it is larger than the room left, and hands
// on every frame completed.
void TakeChunk(Context& ctx, int channel, std::span<const uint8_t> bytes) {
  Channel& ch = ctx.channels[channel];
  while (!bytes.empty()) {
    Compact(ch);
    if (ch.RxCount == kRxBufSize) MakeRoom(ch);
    const size_t take = std::min(kRxBufSize - ch.RxCount, bytes.size());
    std::memcpy(ch.RxBuf.data() + ch.RxCount, bytes.data(), take);
    ch.RxCount = static_cast<uint16_t>(ch.RxCount + take);
    bytes = bytes.subspan(take);
    CutFrames(ctx, channel);
  }
}

}  // namespace

void OnReceiveData(Context& ctx, int channel, std::span<const uint8_t> bytes) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  ch.TimeoutTicks = kReceiveTimeoutTicks;
  if (ch.Delivering) {
    const size_t take = std::min(kRxPendingMax - ch.Pending.size(), bytes.size());
    ch.Pending.insert(ch.Pending.end(), bytes.begin(), bytes.begin() + static_cast<long>(take));
    ch.RxDroppedBytes += static_cast<uint32_t>(bytes.size() - take);
    return;
  }
  ch.Delivering = 1;
  TakeChunk(ctx, channel, bytes);
  while (!ch.Pending.empty()) {
    std::vector<uint8_t> next;
    next.swap(ch.Pending);
    TakeChunk(ctx, channel, next);
  }
  ch.Delivering = 0;
}

void OnReceiveError(Context& ctx, int channel, uint32_t /*errorMask*/) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  ch.RxCount = 0;
  ch.RxHead = 0;
  ch.Busy = 0;
}

void OnRequestHangup(Context& ctx, int channel) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  if (ch.Port != nullptr) ch.Port->Close();
  ch.Connected = 0;
  RemovePortListEntry(ctx, channel);
}

}  // namespace quorlin
