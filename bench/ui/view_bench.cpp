// The main view of a 512 KB chip: showing it (rebuild and first paint) and
// scrolling it from the first row to the last, under the offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include "hex_view_model.h"
#include "ops/memory_views.h"
#include "seams/clock.h"
#include "seams/scripted_prompter.h"

namespace quorlin::ui {
namespace {

constexpr uint32_t kFirst = 0x4400;
constexpr uint32_t kLast = kFirst + 512 * 1024 - 1;

struct Fixture {
  ScriptedPrompter prompter;
  FixedClock clock;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
  HexViewModel model{*ctx, ctx->controls.MainViewer, nullptr};
  QTableView* grid = MakeHexGrid(&model);
  Fixture() {
    for (size_t i = 0; i < ctx->images.MainImage.size(); ++i)
      ctx->images.MainImage[i] = static_cast<uint8_t>(i * 7);
    grid->resize(900, 480);
    grid->show();
  }
  ~Fixture() { delete grid; }
};

void BM_ShowMainView512K(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    ShowMainView(f.ctx->controls, kFirst, kLast);
    f.model.Rebuilt();
    f.grid->scrollToTop();
    QApplication::processEvents();
    benchmark::DoNotOptimize(f.grid->grab());
  }
  state.counters["rows"] = f.model.rowCount();
}
BENCHMARK(BM_ShowMainView512K)->Unit(benchmark::kMillisecond);

// The rebuild alone: the model hands the grid its row count, nothing is formatted.
void BM_RebuildMainView512K(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    ShowMainView(f.ctx->controls, kFirst, kLast);
    f.model.Rebuilt();
  }
}
BENCHMARK(BM_RebuildMainView512K)->Unit(benchmark::kMicrosecond);

// From the first row straight to the last, as a drag of the scroll bar does.
void BM_JumpMainView512KToEnd(benchmark::State& state) {
  Fixture f;
  ShowMainView(f.ctx->controls, kFirst, kLast);
  f.model.Rebuilt();
  QApplication::processEvents();
  for (auto _ : state) {
    f.grid->scrollToTop();
    benchmark::DoNotOptimize(f.grid->grab());
    f.grid->scrollToBottom();
    benchmark::DoNotOptimize(f.grid->grab());
  }
}
BENCHMARK(BM_JumpMainView512KToEnd)->Unit(benchmark::kMillisecond);

// Every page from the first row to the last, each one painted.
void BM_ScrollMainView512KEndToEnd(benchmark::State& state) {
  Fixture f;
  ShowMainView(f.ctx->controls, kFirst, kLast);
  f.model.Rebuilt();
  QApplication::processEvents();
  QScrollBar* bar = f.grid->verticalScrollBar();
  int pages = 0;
  for (auto _ : state) {
    pages = 0;
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep(), ++pages) {
      bar->setValue(value);
      benchmark::DoNotOptimize(f.grid->grab());
    }
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_ScrollMainView512KEndToEnd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlin::ui

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
