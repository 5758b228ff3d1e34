// The Load File command over large object files: reading, placing, the file
// CRC-32 and the main-flash checksums, in bytes of file text per second.
// Runs when QUORLIN_BENCH_OBJDIR names a folder of data_<size>.<ext> files
// (bench/readers.sh makes them and times srec_cat and objcopy beside).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ops/object_file_load.h"
#include "seams/clock.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"

namespace {

using namespace quorlin;

void LoadFile(benchmark::State& state, const std::string& path, uint32_t dataSize) {
  ScriptedPrompter prompter;
  FixedClock clock;
  auto ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
  // An MSP430 whose main flash holds all the data, so that the checksums cover it.
  ctx->state.IsMSPM0 = 0;
  ctx->state.MainFlashStart = 0;
  ctx->state.MainFlashEnd = dataSize - 1;
  for (auto _ : state) {
    const ObjectFileLoad load = LoadObjectFileAt(*ctx, path, kReadPastBadLines);
    if (load.Result != ObjectFileLoad::Outcome::Loaded || load.LineErrorCount != 0) {
      state.SkipWithError("the file did not load cleanly");
      break;
    }
    ctx->panel.Clear();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}

const bool kRegistered = [] {
  const char* folder = std::getenv("QUORLIN_BENCH_OBJDIR");
  if (folder == nullptr) return false;
  for (const auto& [size, label] : {std::pair{0x100000u, "1M"}, std::pair{0x200000u, "2M"}}) {
    for (const char* extension : {"hex", "mot", "txt", "bin"}) {
      const std::string path = std::string(folder) + "/data_" + label + "." + extension;
      if (!std::filesystem::exists(path)) continue;
      benchmark::RegisterBenchmark(
          ("ObjectFileLoad/" + std::string(label) + "." + extension).c_str(),
          [path, size = size](benchmark::State& state) { LoadFile(state, path, size); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

}  // namespace
