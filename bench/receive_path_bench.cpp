// The receive path under full load: ten channels, each receiving 4 KiB reply
// frames in chunks of 2048 bytes, as the serial adapter delivers them, and
// answering each with the next block. One such frame takes about 46 ms on the
// wire at 1,000,000 baud.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/port_events.h"
#include "link/command_packets.h"
#include "ops/chip_selection.h"
#include "ops/step_starters.h"
#include "seams/clock.h"
#include "seams/memory_serial_port.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"
#include "state/step_codes.h"
#include "wire/checks.h"
#include "wire/framing.h"

namespace quorlin {
namespace {

constexpr size_t kPayloadSize = 4096;
constexpr size_t kFramesPerChannel = 32;

// A 4 KiB reply to a main-flash block of varied data (some bytes need escaping).
std::vector<uint8_t> ReplyFrame(uint32_t seed) {
  std::vector<uint8_t> packet{kCmdProgramMainBlock, 0, 0, 13, 0, 0, kPayloadSize & 0xFF, kPayloadSize >> 8};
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
  std::vector<std::vector<uint8_t>> frames;  // what every channel receives, one reply per block

  Load() {
    for (size_t i = 0; i < kFramesPerChannel; ++i) frames.push_back(ReplyFrame(static_cast<uint32_t>(i)));
    for (Channel& ch : ctx->channels) ch.Connected = 1;
  }

  // Each reply arrives after the block it answers went out, as on the wire:
  // the channels take turns, one reply each.
  void ReceiveAll() {
    for (const std::vector<uint8_t>& frame : frames)
      for (int k = 0; k < kChannelCount; ++k)
        for (size_t at = 0; at < frame.size(); at += kRxChunkMax)
          OnReceiveData(
              *ctx, k, std::span<const uint8_t>(frame.data() + at, std::min(kRxChunkMax, frame.size() - at)));
  }
};

// CPU seconds per 4 KiB frame (shown with an SI prefix: u = microseconds).
void Report(benchmark::State& state, size_t frames) {
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(frames),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every channel inside a main-flash block loop: each reply is cut out of
// the stream, decoded, checked and handled, and the next 4 KiB block is
// built, framed and queued, as during programming.
void BM_ReceivePath_BlockLoop(benchmark::State& state) {
  Load load;
  std::string error;
  if (!SelectChipByName(*load.ctx, "MSP430F5438x", error)) return state.SkipWithError(error.c_str());
  for (int k = 0; k < kChannelCount; ++k) {
    auto& port = static_cast<MemorySerialPort&>(*load.ctx->ports[k]);
    port.Open(error);
    port.SetTransmitSink([](const uint8_t*, size_t) {});
  }
  size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < kChannelCount; ++k) {
      ArmChannel(*load.ctx, k, 0, 0xFFF0);
      load.ctx->channels[k].StepState = StepCode::ProgramMain;
      // The first block goes out as the step starts; each reply answers the block before it.
      if (!ProgramMainBlock(*load.ctx, k, 0)) return state.SkipWithError("the first block was not sent");
    }
    state.ResumeTiming();
    load.ReceiveAll();
    for (const Channel& ch : load.ctx->channels) frames += ch.BlockIndex / 4;
  }
  if (frames != state.iterations() * kChannelCount * kFramesPerChannel) state.SkipWithError("frames lost");
  Report(state, frames);
}
BENCHMARK(BM_ReceivePath_BlockLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlin
