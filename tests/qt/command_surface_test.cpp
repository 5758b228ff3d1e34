// Every menu item, shortcut and toolbar button of the window reaches a
// command: each one, used as the operator uses it, leaves a trace (a box, a
// file dialog, a dialog, a panel line, a frame on the link, a closed port or
// the language flag), except the two items that start nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "chips/chip_tables.h"
#include "main_window.h"
#include "seams/clock.h"
#include "seams/memory_serial_port.h"
#include "seams/scripted_prompter.h"

namespace quorlin::ui {
namespace {

struct SurfaceWindow {
  QTemporaryDir dir;
  ScriptedPrompter prompter;
  FixedClock clock;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
  std::unique_ptr<MainWindow> window;
  MemorySerialPort* port = nullptr;
  bool dialogOpened = false;

  SurfaceWindow() {
    window = std::make_unique<MainWindow>(*ctx, dir.path().toStdString(), std::vector<std::string>{});
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !ctx->state.ProgramDir.empty() && !ctx->state.StartupPending; }));
    // One programmer on channel 1, so that the link commands have a port to act on.
    port = static_cast<MemorySerialPort*>(ctx->ports[0].get());
    std::string error;
    EXPECT_TRUE(port->Open(error)) << error;
    ctx->channels[0].Connected = 1;
    ctx->state.ChannelCount = 1;
  }

  // What a command can leave behind, counted so that any change shows.
  struct Trace {
    size_t boxes, fileDialogs, chipDialogs, panelLines;
    uint8_t english;
    bool portOpen;
    bool operator==(const Trace&) const = default;
  };
  Trace Now() const {
    return {prompter.BoxesShown(),
            prompter.FileDialogs().size(),
            static_cast<size_t>(prompter.ChipDialogsShown()),
            ctx->panel.Lines().size(),
            ctx->state.LangEnglish,
            port->IsOpen()};
  }
  // Runs use (a key, a trigger, a click) and tells whether it left a trace.
  // A modal dialog it opens is noted and closed.
  bool LeavesTrace(const std::function<void()>& use) {
    dialogOpened = false;
    QTimer::singleShot(0, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialogOpened = true;
        dialog->reject();
      }
    });
    port->TakeSent();
    const Trace before = Now();
    use();
    QApplication::processEvents();
    const bool sent = !port->TakeSent().empty();
    return dialogOpened || sent || !(Now() == before);
  }
};

TEST(CommandSurface, EveryMenuItemShortcutAndToolbarButtonReachesItsCommand) {
  SurfaceWindow w;
  const Controls& c = w.ctx->controls;
  // Items that start nothing; the fuse item is hidden as well.
  const QStringList inert = {QString::fromStdString(c.CheckFuse1.Caption),
                             QString::fromStdString(c.BlewFuse1.Caption)};
  const QString exit = QString::fromStdString(c.Exit1.Caption);
  int walked = 0;
  for (QAction* menu : w.window->menuBar()->actions()) {
    for (QAction* item : menu->menu()->actions()) {
      if (item->isSeparator() || item->text() == exit) continue;
      SCOPED_TRACE(item->text().toStdString());
      const QKeySequence key = item->shortcut();
      const bool trace = w.LeavesTrace([&] {
        if (key.isEmpty()) {
          item->trigger();
          return;
        }
        // A dialog closed before leaves the window to be activated again.
        w.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
        QTest::keySequence(w.window.get(), key);
      });
      EXPECT_EQ(trace, !inert.contains(item->text())) << (key.isEmpty() ? "trigger" : "key");
      ++walked;
    }
  }
  EXPECT_EQ(walked, 23);

  // An MSPM0 shows the reset and NONMAIN buttons in the places of the fuse pair.
  const auto position = FindChip("MSPM0G3507xx");
  ASSERT_TRUE(position);
  w.prompter.QueueChipAnswer({true, position->Series, position->Chip, "MSPM0G3507xx"});
  w.window->findChild<QPushButton*>("DevButton")->click();
  ASSERT_EQ(w.ctx->state.IsMSPM0, 1);
  QToolBar* bar = w.window->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList clicked;
  for (QToolButton* button : bar->findChildren<QToolButton*>()) {
    if (!button->isVisible() || button->text() == QString::fromStdString(c.SpdBtnExit.Text)) continue;
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_TRUE(w.LeavesTrace([&] { button->click(); }));
    clicked << button->text();
  }
  EXPECT_TRUE(clicked.contains(QString::fromStdString(c.SpBtnFsctRst.Text)));
  EXPECT_TRUE(clicked.contains(QString::fromStdString(c.SpdBtnWtNoMA.Text)));
  EXPECT_EQ(clicked.size(), 10);

  // An MSP430 shows the fuse button, still disabled.
  const auto msp430 = FindChip("MSP430F5529");
  ASSERT_TRUE(msp430);
  w.prompter.QueueChipAnswer({true, msp430->Series, msp430->Chip, "MSP430F5529"});
  w.window->findChild<QPushButton*>("DevButton")->click();
  for (QToolButton* button : bar->findChildren<QToolButton*>()) {
    if (button->text() != QString::fromStdString(c.SpdBtnFuse.Text)) continue;
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
  }

  // Exit, last: it closes the window.
  for (QAction* menu : w.window->menuBar()->actions())
    for (QAction* item : menu->menu()->actions())
      if (item->text() == exit) item->trigger();
  EXPECT_TRUE(w.ctx->mainWindowClosed);
}

}  // namespace
}  // namespace quorlin::ui
