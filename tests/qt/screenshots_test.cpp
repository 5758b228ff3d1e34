// Pictures of the window for the documentation: runs only when
// QUORLIN_SCREENSHOT_DIR names the folder to write them into
// (scripts/screenshots.sh runs it under a virtual X server).

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "chips/chip_tables.h"
#include "main_window.h"
#include "seams/clock.h"
#include "seams/scripted_prompter.h"

namespace quorlin::ui {
namespace {

struct ShotWindow {
  QString out = qEnvironmentVariable("QUORLIN_SCREENSHOT_DIR");
  QTemporaryDir dir;
  ScriptedPrompter prompter;
  SystemClock clock;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
  std::unique_ptr<MainWindow> window;

  ShotWindow() {
    window = std::make_unique<MainWindow>(*ctx, dir.path().toStdString(), std::vector<std::string>{},
                                          WindowOptions{false, true});
    window->show();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !ctx->state.ProgramDir.empty() && !ctx->state.StartupPending; }));
  }
  void Choose(const std::string& name) {
    const auto position = FindChip(name);
    ASSERT_TRUE(position);
    prompter.QueueChipAnswer({true, position->Series, position->Chip, name});
    window->findChild<QPushButton*>("DevButton")->click();
  }
  void Load(const std::string& path) {
    prompter.QueueFileAnswer({true, path, 1});
    for (QAction* menu : window->menuBar()->actions())
      for (QAction* item : menu->menu()->actions())
        if (item->text() == "Load File-加载数据") item->trigger();
  }
  void Shot(int page, const char* name) {
    window->Pages()->setCurrentIndex(page);
    QTest::qWait(150);
    EXPECT_TRUE(window->grab().save(out + "/" + name));
  }
};

TEST(Screenshots, Pages) {
  if (qEnvironmentVariableIsEmpty("QUORLIN_SCREENSHOT_DIR")) GTEST_SKIP() << "QUORLIN_SCREENSHOT_DIR not set";
  const std::string samples = qEnvironmentVariable("QUORLIN_SAMPLE_DIR").toStdString();
  ShotWindow w;
  w.Choose("MSP430F5529");
  w.Load(samples + "/demo_msp430f5529.hex");
  w.Shot(0, "main-page.png");
  w.Shot(1, "main-flash-view.png");
  w.Shot(2, "info-flash-msp430.png");
  w.Choose("MSPM0G3507xx");
  w.Load(samples + "/demo_mspm0g3507.hex");
  w.Shot(2, "nonmain-mspm0.png");
}

}  // namespace
}  // namespace quorlin::ui
