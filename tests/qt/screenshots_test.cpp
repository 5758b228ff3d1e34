// Pictures of the window for the documentation: runs only when
// QUORLIN_SCREENSHOT_DIR names the folder to write them into
// (scripts/screenshots.sh runs it under a virtual X server).

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include "records_page.h"
#include "sim_window.h"

namespace quorlin::ui {
namespace {

// The demo's four simulated programmers, titled as simulated.
struct ShotWindow : SimWindow {
  QString out = qEnvironmentVariable("QUORLIN_SCREENSHOT_DIR");

  // The English pictures are named NAME-en.png.
  QString suffix;

  explicit ShotWindow(bool english)
      : SimWindow(WindowOptions{.Simulated = true}, english), suffix(english ? "-en" : "") {
    EXPECT_TRUE(WaitForProgrammers());
  }
  void Shot(int page, const char* name) {
    window->Pages()->setCurrentIndex(page);
    QTest::qWait(150);
    EXPECT_TRUE(window->grab().save(out + "/" + name + suffix + ".png"));
  }
};

TEST(Screenshots, Pages) {
  if (qEnvironmentVariableIsEmpty("QUORLIN_SCREENSHOT_DIR")) GTEST_SKIP() << "QUORLIN_SCREENSHOT_DIR not set";
  const std::string samples = qEnvironmentVariable("QUORLIN_SAMPLE_DIR").toStdString();
  for (const bool english : {false, true}) {
    ShotWindow w(english);
    w.Choose("MSP430F5529");
    w.Load(samples + "/demo_msp430f5529.hex");
    EXPECT_TRUE(w.AutoProgram());
    w.Shot(0, "main-page");
    w.Shot(1, "main-flash-view");
    w.Shot(2, "info-flash-msp430");
    w.Choose("MSPM0G3507xx");
    w.Load(samples + "/demo_mspm0g3507.hex");
    w.Shot(2, "nonmain-mspm0");
  }
}

TEST(Screenshots, RecordsPage) {
  if (qEnvironmentVariableIsEmpty("QUORLIN_SCREENSHOT_DIR")) GTEST_SKIP() << "QUORLIN_SCREENSHOT_DIR not set";
  const std::string samples = qEnvironmentVariable("QUORLIN_SAMPLE_DIR").toStdString();
  for (const bool english : {false, true}) {
    ShotWindow w(english);
    w.Choose("MSP430F5529");
    w.Load(samples + "/demo_msp430f5529.hex");
    RecordsPage* page = w.window->Records();
    QAction* openRecords = w.MenuAction(english ? "Production records..." : "生产记录...");
    ASSERT_NE(openRecords, nullptr);
    openRecords->trigger();
    for (int run = 0; run < 3; ++run) EXPECT_TRUE(w.AutoProgram());
    // Programmed chips are not blank: a failed row on every slot.
    w.MenuAction(w.ctx->controls.BlankCheck1.Caption)->trigger();
    auto* table = page->findChild<QTableWidget*>();
    EXPECT_TRUE(WaitForEndedRecordRows(*table, 16));
    EXPECT_TRUE(page->grab().save(w.out + "/records-page" + w.suffix + ".png"));
  }
}

}  // namespace
}  // namespace quorlin::ui
