#pragma once
// The main window: renders the Controls record and the message panel, and
// forwards the operator's commands and the timers to the core.

#include <QMainWindow>
#include <string>
#include <vector>

#include "app_timers.h"
#include "control_binding.h"
#include "state/context.h"

class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace quorlin::ui {

inline constexpr int kClientWidth = 919;
inline constexpr int kClientHeight = 591;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(Context& ctx, std::string programDir, std::vector<std::string> arguments);

  // Shows the record again after a handler changed it.
  void Render();
  QPlainTextEdit* MessagePanelWidget() const { return infoMemo_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs a core handler, then renders whatever it changed.
  void Run(const std::function<void(Context&)>& handler);
  void BuildMenus();
  void BuildToolbar();
  QWidget* BuildChipPage();
  QWidget* BuildOptionPages();
  void BuildStatusBar();
  void ShowPanelLines();
  void ShowAbout();

  Context& ctx_;
  std::string programDir_;
  std::vector<std::string> arguments_;
  ControlBinder binder_;
  QTabWidget* infoMemory_ = nullptr;
  QTabWidget* optionPages_ = nullptr;
  QPlainTextEdit* infoMemo_ = nullptr;
  std::array<QLabel*, 3> statusPanels_{};
  size_t panelLinesShown_ = 0;
  bool shown_ = false;
  platform::AppTimers timers_;
};

}  // namespace quorlin::ui
