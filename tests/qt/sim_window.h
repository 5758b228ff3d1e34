#pragma once
// The real window on four quorlin-sim programmers over pseudo-terminals:
// start-up finds them from the simulator's connection file, and commands go
// out through Qt's serial ports as on a production station.

#include <QAction>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "qt_serial_port.h"
#include "window_fixture.h"

namespace quorlin::ui {

struct SimWindow {
  static constexpr int kProgrammers = 4;

  e2e::SimProcess sim{kProgrammers};
  ScriptedPrompter prompter;
  SystemClock clock;
  std::unique_ptr<Context> ctx;
  std::unique_ptr<MainWindow> window;

  // english: the language chosen before start-up, as --english sets it.
  explicit SimWindow(WindowOptions options = {}, bool english = false)
      : ctx(std::make_unique<Context>(prompter, clock, platform::MakeQtSerialPorts())) {
    platform::BindQtSerialPorts(*ctx);
    ctx->state.LangEnglish = english ? 1 : 0;
    window = std::make_unique<MainWindow>(*ctx, sim.Dir().toStdString(), std::vector<std::string>{}, options);
    window->show();
  }
  int Connected() const {
    int connected = 0;
    for (const Channel& ch : ctx->channels) connected += ch.Connected;
    return connected;
  }
  bool WaitForProgrammers() {
    return QTest::qWaitFor([&] { return ctx->state.StartupPending == 0 && Connected() == kProgrammers; },
                           15000);
  }
  // The message panel, for a failure message that shows what the search said.
  std::string PanelText() const {
    std::string text;
    for (const std::string& line : ctx->panel.Lines()) text += line + "\n";
    return text;
  }
  QAction* MenuAction(const std::string& caption) {
    return FindMenuAction(*window, QString::fromStdString(caption));
  }
  void Choose(const std::string& name) { ChooseChipThroughDialog(*window, prompter, name); }
  void Load(const std::string& path) { LoadThroughDialog(*window, prompter, path); }
  // Automatic programming from its menu item, until every channel is idle again.
  bool AutoProgram() {
    MenuAction(ctx->controls.AutoProg1.Caption)->trigger();
    return QTest::qWaitFor(
        [&] {
          for (const Channel& ch : ctx->channels)
            if (ch.Busy != 0) return false;
          return true;
        },
        20000);
  }
  std::vector<QProgressBar*> ShownGauges() const {
    std::vector<QProgressBar*> shown;
    for (QProgressBar* gauge : window->findChildren<QProgressBar*>())
      if (gauge->isVisible()) shown.push_back(gauge);
    return shown;
  }
};

// The records page's table holds that many rows, none still running. A reading
// taken while chips were open shows them running; the page reads again once they end.
inline bool WaitForEndedRecordRows(const QTableWidget& table, int rows) {
  constexpr int kOutcomeColumn = 13;
  return QTest::qWaitFor(
      [&] {
        if (table.rowCount() != rows) return false;
        for (int row = 0; row < rows; ++row)
          if (table.item(row, kOutcomeColumn)->text() == "running") return false;
        return true;
      },
      30000);
}

}  // namespace quorlin::ui
