// The cost of one production record per store: the caller's part (a row
// handed to the writer) and a row's whole way into the database (handed over,
// written in its own transaction, flushed). PostgreSQL runs when
// QUORLIN_PG_URL_FILE names the URL of a server (bench/run_records_bench.sh
// starts one).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "open_record_store.h"

namespace {

std::string Location(const std::string& kind) {
  if (kind == "sqlite")
    return (std::filesystem::temp_directory_path() /
            ("quorlin-row-bench-" + std::to_string(getpid()) + ".sqlite"))
        .string();
  const char* file = std::getenv("QUORLIN_PG_URL_FILE");
  std::string url;
  if (file != nullptr) std::getline(std::ifstream(file), url);
  return url;
}

quorlin::ChipRecord Row() {
  quorlin::ChipRecord row;
  row.Channel = 3;
  row.Port = "/dev/ttyUSB2";
  row.Programmer = "Quorlin V1.0";
  row.ChipName = "MSPM0G3507xx";
  row.ObjFileName = "firmware.txt";
  row.FileCrc32 = "0x1234ABCD";
  row.Operation = "auto";
  row.SerialNumber = "0x00000100";
  return row;
}

std::unique_ptr<quorlin::SqlRecordStore> Open(benchmark::State& state, const std::string& kind) {
  const std::string location = Location(kind);
  std::string error;
  auto store = location.empty() ? nullptr : quorlin::OpenRecordStore({location, "bench"}, error);
  if (!store)
    state.SkipWithError(location.empty() ? "no PostgreSQL URL (QUORLIN_PG_URL_FILE)" : error.c_str());
  return store;
}

// A chip's row: started, ended, both written before the next one.
void RowWritten(benchmark::State& state, const std::string& kind) {
  auto store = Open(state, kind);
  if (!store) return;
  const quorlin::ChipRecord row = Row();
  for (auto _ : state) {
    store->Ended(store->Started(row), 0, "OK", "good");
    store->Flush(10000);
  }
  state.counters["lost"] = static_cast<double>(store->LostWrites());
}

// What the channel's thread pays: Started and Ended return once queued.
void RowHandedOver(benchmark::State& state, const std::string& kind) {
  auto store = Open(state, kind);
  if (!store) return;
  const quorlin::ChipRecord row = Row();
  int64_t rows = 0;
  for (auto _ : state) {
    store->Ended(store->Started(row), 0, "OK", "good");
    // Keeps the queue from filling: the writer catches up outside the timing.
    if (++rows % 1000 == 0) {
      state.PauseTiming();
      store->Flush(60000);
      state.ResumeTiming();
    }
  }
  store->Flush(60000);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  for (const std::string kind : {"sqlite", "postgresql"}) {
    benchmark::RegisterBenchmark(("RowWritten/" + kind).c_str(), RowWritten, kind)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->MinTime(1.0);
    benchmark::RegisterBenchmark(("RowHandedOver/" + kind).c_str(), RowHandedOver, kind)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(5000);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove(Location("sqlite"));
  std::filesystem::remove(Location("sqlite") + "-wal");
  std::filesystem::remove(Location("sqlite") + "-shm");
  return 0;
}
