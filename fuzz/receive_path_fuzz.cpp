// The receive path on an arbitrary byte stream cut into arbitrary chunks: frame
// cutting, identity handling while a channel is not connected, and decoding and
// the reply dispatch once it is.
#include <algorithm>
#include <span>

#include "app/port_events.h"
#include "fuzz_support.h"
#include "link/receive_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  if (size < 2) return 0;
  Context& ctx = fuzz::FuzzContext();
  // Byte 0: the channel (low bits, 0 to 9 and two invalid ones) and whether it
  // starts connected. Byte 1: the seed of the chunk sizes.
  const int channel = (data[0] & 0x0F) % (kChannelCount + 2) - 1;
  const bool connected = (data[0] & 0x80) != 0;
  uint32_t chunkSeed = data[1];
  const std::span<const uint8_t> stream(data + 2, size - 2);

  ctx.panel.Clear();
  for (Channel& ch : ctx.channels) {
    ResetRx(ch);
    ch.Pending.clear();
    ch.Connected = connected ? 1 : 0;
  }

  size_t at = 0;
  while (at < stream.size()) {
    chunkSeed = chunkSeed * 1103515245u + 12345u;
    const size_t chunk = std::min<size_t>(stream.size() - at, 1 + (chunkSeed >> 16) % (2 * kRxChunkMax));
    OnReceiveData(ctx, channel, stream.subspan(at, chunk));
    at += chunk;
  }
  return 0;
}
