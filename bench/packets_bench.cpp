// Time to build, check, frame and queue the largest command packets, and to
// run the collect step: ten channels must keep up with 1,000,000 baud, where a
// 4 KB block takes about 45 ms on the wire.

#include <benchmark/benchmark.h>

#include <memory>

#include "ops/collect_settings.h"
#include "link/command_packets.h"
#include "link/download_package.h"
#include "seams/clock.h"
#include "seams/memory_serial_port.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"
#include "wire/byte_order.h"

namespace {

using namespace quorlin;

struct BenchContext {
  BenchContext() {
    std::string error;
    port().Open(error);
    for (uint32_t a = 0; a < 0x40000; ++a) ctx->images.MainImage[a] = static_cast<uint8_t>(a * 7);
  }
  MemorySerialPort& port() { return static_cast<MemorySerialPort&>(*ctx->ports[0]); }

  ScriptedPrompter prompter;
  FixedClock clock;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
};

void BM_ProgramMainBlockWithDriver(benchmark::State& state) {
  BenchContext b;
  Context& ctx = *b.ctx;
  ctx.state.UsesFlashDriver = 1;
  ctx.state.DriverLoaded = 1;
  PutLe16(ctx.images.DriverImage, 44, 0x0100);  // the program piece: 3 KB
  PutLe16(ctx.images.DriverImage, 46, 0x0C00);
  ctx.channels[0].StepState = StepCode::ProgramMain;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ProgramMainBlock(ctx, 0, 4));
    benchmark::DoNotOptimize(b.port().TakeSent());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (4224 + 0x0C00));
}

void BM_DownloadPackage(benchmark::State& state) {
  BenchContext b;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DownloadPackage(*b.ctx, 0, 0x1234));
    benchmark::DoNotOptimize(b.port().TakeSent());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}

void BM_CollectSettings(benchmark::State& state) {
  BenchContext b;
  b.ctx->state.InfoSegCount = 2;
  for (auto _ : state) benchmark::DoNotOptimize(CollectSettings(*b.ctx));
}

}  // namespace

BENCHMARK(BM_ProgramMainBlockWithDriver);
BENCHMARK(BM_DownloadPackage);
BENCHMARK(BM_CollectSettings);
