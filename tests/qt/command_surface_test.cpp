// Every menu item (main and pop-up), shortcut and toolbar button of the
// window reaches a command: each one, used as the operator uses it, leaves a
// trace (a box, a file dialog, a dialog, a panel line, a frame on the link, a
// closed port or the language flag), except the items that start nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/option_clicks.h"
#include "seams/memory_serial_port.h"
#include "window_fixture.h"

namespace quorlin::ui {
namespace {

struct SurfaceWindow : TestWindow<> {
  MemorySerialPort* port = static_cast<MemorySerialPort*>(ctx->ports[0].get());
  bool dialogOpened = false;

  SurfaceWindow() {
    EXPECT_TRUE(Activate());
    EXPECT_TRUE(WaitForStartup());
    // One programmer on channel 1, so that the link commands have a port to act on.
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
  // Opens the production records window, which its own test covers; the walk
  // switches the language on the way.
  const QStringList records = {"生产记录...", "Production records..."};
  int walked = 0;
  for (QAction* menu : w.window->menuBar()->actions()) {
    for (QAction* item : menu->menu()->actions()) {
      if (item->isSeparator() || item->text() == exit || records.contains(item->text())) continue;
      SCOPED_TRACE(item->text().toStdString());
      const QKeySequence key = item->shortcut();
      const bool trace = w.LeavesTrace([&] {
        if (key.isEmpty()) {
          item->trigger();
          return;
        }
        // A dialog closed before leaves the window to be activated again.
        ASSERT_TRUE(w.Activate());
        QTest::keySequence(w.window.get(), key);
      });
      EXPECT_EQ(trace, !inert.contains(item->text())) << (key.isEmpty() ? "trigger" : "key");
      ++walked;
    }
  }
  EXPECT_EQ(walked, 23);
  // The walk chose the English texts once; back to the Chinese the toolbar's
  // captions are compared with below.
  ASSERT_EQ(w.ctx->state.LangEnglish, 1);
  EnglishMessages1Click(*w.ctx);

  // The pop-up menus of the views and the panel. With no file loaded the two
  // editing items start nothing (the dialog tests edit a loaded image).
  const QStringList editing = {QString::fromStdString(c.PopEditOB.Caption),
                               QString::fromStdString(c.PopEditFS.Caption)};
  QList<QAction*> popupItems = w.window->MessagePanelWidget()->actions();
  for (QMenu* popup : w.window->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    popupItems += popup->actions();
  for (QAction* item : popupItems) {
    SCOPED_TRACE(item->text().toStdString());
    EXPECT_EQ(w.LeavesTrace([&] { item->trigger(); }), !editing.contains(item->text()));
  }
  EXPECT_EQ(popupItems.size(), 9);

  // An MSPM0 shows the reset and NONMAIN buttons in the places of the fuse pair.
  w.ChooseChip("MSPM0G3507xx");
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
  w.ChooseChip("MSP430F5529");
  for (QToolButton* button : bar->findChildren<QToolButton*>()) {
    if (button->text() != QString::fromStdString(c.SpdBtnFuse.Text)) continue;
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
  }

  // Exit, last: it closes the window.
  w.MenuAction(exit)->trigger();
  EXPECT_TRUE(w.ctx->mainWindowClosed);
}

}  // namespace
}  // namespace quorlin::ui
