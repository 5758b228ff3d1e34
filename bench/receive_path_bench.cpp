// The receive path under full load: ten channels, each receiving 4 KiB reply
// frames in chunks of 2048 bytes, as the serial adapter delivers them. One
// such frame takes about 46 ms on the wire at 1,000,000 baud.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/port_events.h"
#include "seams/clock.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"
#include "wire/checks.h"
#include "wire/framing.h"

namespace quorlin {
namespace {

constexpr size_t kPayloadSize = 4096;
constexpr size_t kFramesPerChannel = 32;

// A read-back reply of 4 KiB of varied data (some bytes need escaping).
std::vector<uint8_t> ReplyFrame(uint32_t seed) {
  std::vector<uint8_t> packet{0x9B, 0, 0, 13, 0, 0, kPayloadSize & 0xFF, kPayloadSize >> 8};
  for (size_t i = 0; i < kPayloadSize; ++i) {
    seed = seed * 1103515245u + 12345u;
    packet.push_back(static_cast<uint8_t>(seed >> 16));
  }
  const uint16_t check = Crc16(packet, 0, static_cast<uint32_t>(packet.size() - 1));
  packet.push_back(static_cast<uint8_t>(check & 0xFF));
  packet.push_back(static_cast<uint8_t>(check >> 8));
  std::vector<uint8_t> frame(MaxFrameSize(packet.size()));
  frame.resize(EncodeFrame(packet, frame));
  return frame;
}

struct Load {
  ScriptedPrompter prompter;
  FixedClock clock;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
  std::vector<uint8_t> stream;  // what every channel receives
  size_t frames = 0;

  Load() {
    for (size_t i = 0; i < kFramesPerChannel; ++i) {
      const std::vector<uint8_t> frame = ReplyFrame(static_cast<uint32_t>(i));
      stream.insert(stream.end(), frame.begin(), frame.end());
    }
    for (Channel& ch : ctx->channels) ch.Connected = 1;
  }

  void ReceiveAll() {
    for (int k = 0; k < kChannelCount; ++k)
      for (size_t at = 0; at < stream.size(); at += kRxChunkMax)
        OnReceiveData(
            *ctx, k, std::span<const uint8_t>(stream.data() + at, std::min(kRxChunkMax, stream.size() - at)));
  }
};

// CPU seconds per 4 KiB frame (shown with an SI prefix: u = microseconds).
void Report(benchmark::State& state, const Load& load) {
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(load.frames),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Cutting frames out of the stream and handing them on.
void BM_ReceivePath_CutFrames(benchmark::State& state) {
  Load load;
  load.ctx->later.DispatchResponse = [&](Context&, int, std::span<const uint8_t>) { ++load.frames; };
  for (auto _ : state) load.ReceiveAll();
  if (load.frames != state.iterations() * kChannelCount * kFramesPerChannel)
    state.SkipWithError("frames lost");
  Report(state, load);
}
BENCHMARK(BM_ReceivePath_CutFrames)->Unit(benchmark::kMillisecond);

// The same, with each frame decoded and checked as response handling does.
void BM_ReceivePath_CutDecodeCheck(benchmark::State& state) {
  Load load;
  load.ctx->later.DispatchResponse = [&](Context& ctx, int channel, std::span<const uint8_t> raw) {
    Channel& ch = ctx.channels[channel];
    const DecodeResult decoded = DecodeFrame(raw, ch.PacketBuf);
    if (decoded.Result == kResultOk &&
        CheckPacket(std::span<const uint8_t>(ch.PacketBuf.data(), decoded.Length)) == kResultOk)
      ++load.frames;
  };
  for (auto _ : state) load.ReceiveAll();
  if (load.frames != state.iterations() * kChannelCount * kFramesPerChannel)
    state.SkipWithError("frames lost");
  Report(state, load);
}
BENCHMARK(BM_ReceivePath_CutDecodeCheck)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlin
