#include "link/receive_path.h"

#include <algorithm>
#include <cstring>

#include "state/channel.h"
#include "wire/framing.h"

namespace quorlin {
namespace {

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

// Hands on every complete frame, one handler at a time.
void CutFrames(Channel& ch, const FrameHandler& handOver) {
  for (;;) {
    size_t pos = ch.RxHead;
    size_t length = 0;
    if (!ExtractFrame(std::span<const uint8_t>(ch.RxBuf.data(), ch.RxCount), pos, ch.FrameBuf, length)) break;
    ch.RxHead = static_cast<uint16_t>(pos);
    handOver(std::span<const uint8_t>(ch.FrameBuf.data(), length));
  }
  Compact(ch);
}

// Appends a chunk, in pieces when it is larger than the room left, and hands
// on every frame completed.
void TakeChunk(Channel& ch, std::span<const uint8_t> bytes, const FrameHandler& handOver) {
  while (!bytes.empty()) {
    Compact(ch);
    if (ch.RxCount == kRxBufSize) MakeRoom(ch);
    const size_t take = std::min(kRxBufSize - ch.RxCount, bytes.size());
    std::memcpy(ch.RxBuf.data() + ch.RxCount, bytes.data(), take);
    ch.RxCount = static_cast<uint16_t>(ch.RxCount + take);
    bytes = bytes.subspan(take);
    CutFrames(ch, handOver);
  }
}

}  // namespace

void ReceiveBytes(Channel& ch, std::span<const uint8_t> bytes, const FrameHandler& handOver) {
  if (ch.Delivering) {
    const size_t take = std::min(kRxPendingMax - ch.Pending.size(), bytes.size());
    ch.Pending.insert(ch.Pending.end(), bytes.begin(), bytes.begin() + static_cast<long>(take));
    ch.RxDroppedBytes += static_cast<uint32_t>(bytes.size() - take);
    return;
  }
  ch.Delivering = 1;
  TakeChunk(ch, bytes, handOver);
  while (!ch.Pending.empty()) {
    std::vector<uint8_t> next;
    next.swap(ch.Pending);
    TakeChunk(ch, next, handOver);
  }
  ch.Delivering = 0;
}

void ResetRx(Channel& ch) {
  ch.RxCount = 0;
  ch.RxHead = 0;
}

}  // namespace quorlin
