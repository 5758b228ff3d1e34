#pragma once
// The real window for the window tests, and the steps they drive it with as
// the operator does: menu items by caption, the chip button, Load File.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chips/chip_tables.h"
#include "main_window.h"
#include "seams/clock.h"
#include "seams/scripted_prompter.h"
#include "state/texts.h"

namespace quorlin::ui {

// The main menu's item with this caption, or nullptr.
inline QAction* FindMenuAction(const MainWindow& window, const QString& caption) {
  for (QAction* menu : window.menuBar()->actions())
    for (QAction* item : menu->menu()->actions())
      if (item->text() == caption) return item;
  return nullptr;
}

// A pop-up menu's item with this caption, or nullptr.
inline QAction* FindPopupAction(const MainWindow& window, const QString& caption) {
  for (QMenu* menu : window.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    for (QAction* action : menu->actions())
      if (action->text() == caption) return action;
  return nullptr;
}

// Clicks the chip button; the scripted chip dialog takes the chip named.
inline void ChooseChipThroughDialog(MainWindow& window, ScriptedPrompter& prompter, const std::string& name) {
  const auto position = FindChip(name);
  ASSERT_TRUE(position) << name;
  prompter.QueueChipAnswer({true, position->Series, position->Chip, name});
  window.findChild<QPushButton*>("DevButton")->click();
}

// Load File, its dialog answering with path.
inline void LoadThroughDialog(MainWindow& window, ScriptedPrompter& prompter, const std::string& path) {
  prompter.QueueFileAnswer({true, path, 1});
  QAction* load = FindMenuAction(window, TextIn(false, TextId::MenuLoadFile));
  if (load == nullptr) load = FindMenuAction(window, TextIn(true, TextId::MenuLoadFile));
  ASSERT_NE(load, nullptr);
  load->trigger();
}

// The window on in-memory ports in a folder of its own, answered by a
// scripted prompter (or one derived from it).
template <typename PrompterType = ScriptedPrompter>
struct TestWindow {
  QTemporaryDir dir;
  PrompterType prompter;
  FixedClock clock;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
  std::unique_ptr<MainWindow> window;

  // english: the language chosen before start-up, as --english or the saved choice sets it.
  explicit TestWindow(std::vector<std::string> arguments = {}, bool english = false) {
    ctx->state.LangEnglish = english ? 1 : 0;
    window = std::make_unique<MainWindow>(*ctx, dir.path().toStdString(), std::move(arguments));
    window->show();
  }
  bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }
  // Start-up has run and its deferred step has had its tick.
  bool WaitForStartup() {
    return WaitFor([&] { return !ctx->state.ProgramDir.empty() && ctx->state.StartupPending == 0; });
  }
  // Keys and shortcuts go to the active window.
  bool Activate() {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window.get());
  }
  QAction* MenuAction(const QString& caption) const { return FindMenuAction(*window, caption); }
  QAction* PopupAction(const QString& caption) const { return FindPopupAction(*window, caption); }
  void ChooseChip(const std::string& name) { ChooseChipThroughDialog(*window, prompter, name); }
  // Clicks a byte cell of the information view, selecting it.
  void SelectInfoCell(int row, int column) {
    window->Pages()->setCurrentIndex(static_cast<int>(ChipPage::InfoFlash));
    QTableView* info = window->Grid(ChipPage::InfoFlash);
    const QRect cell = info->visualRect(info->model()->index(row, column));
    QTest::mouseClick(info->viewport(), Qt::LeftButton, {}, cell.center());
  }
  // Writes text into the file `name` of the folder and loads it.
  void LoadFile(const std::string& name, const std::string& text) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    LoadThroughDialog(*window, prompter, path);
  }
};

}  // namespace quorlin::ui
