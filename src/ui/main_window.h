#pragma once
// The main window: renders the Controls record and the message panel, and
// forwards the operator's commands and the timers to the core.

#include <QMainWindow>
#include <string>
#include <vector>

#include "app/production_start.h"
#include "app_timers.h"
#include "control_binding.h"
#include "hex_view_model.h"
#include "state/context.h"
#include "window_language.h"

class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QTableView;

namespace quorlin::ui {

class RecordsPage;

// The size the window opens at before it has a size of its own: every control
// shows on a 1366 x 768 screen.
inline constexpr int kDefaultWidth = 1340;
inline constexpr int kDefaultHeight = 690;

using Handler = void (*)(Context&);

// The window's settings file in the program folder: its size and position,
// and the language chosen last.
QString WindowSettingsPath(const std::string& programDir);

struct WindowOptions {
  bool Simulated = false;        // the programmers are simulated: say so in the title
  ProductionOptions Production;  // load a project and download it with no operator
  bool AllowPermanentLock = false;  // writes that lock chips for good may go out where no box may wait
};

class MainWindow;

// Space and Enter on any widget of the window, seen before the widget takes them.
class StartKeyFilter : public QObject {
 public:
  explicit StartKeyFilter(MainWindow* window);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MainWindow* window_;
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(Context& ctx, std::string programDir, std::vector<std::string> arguments,
             WindowOptions options = {});

  // Shows whatever the record changed since the last render.
  void Render();
  QPlainTextEdit* MessagePanelWidget() const { return infoMemo_; }
  QTabWidget* Pages() const { return infoMemory_; }
  RecordsPage* Records() const { return records_; }
  QTableView* Grid(ChipPage page) const;
  // Runs a core handler, then renders whatever it changed.
  void Run(Handler handler);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolbar();
  QWidget* BuildChipPage();
  QWidget* BuildOptionPages();
  QWidget* BuildGaugeRow(Gauge& gauge);
  // Widens the option column to show its captions whole.
  void FitOptionColumn();
  QWidget* BuildViewPage(HexView& view, QTableView*& grid, HexViewModel*& model);
  // The information view, with the decoded NONMAIN boot configuration beside it on an MSPM0.
  QWidget* BuildInfoPage();
  void ShowNonmainFields();
  void BuildPopupMenus();
  void BuildStatusBar();
  void ShowPanelLines();
  void ShowAbout();
  bool HandleKey(int key);
  // The last size and position, kept in the program folder's window settings.
  QString SettingsPath() const;
  void RestoreGeometry();
  void SaveGeometry() const;
  // A key pressed on this widget may start automatic programming: any widget
  // of this window but a text or number field.
  bool TakesStartKeys(const QObject* watched) const;
  friend class StartKeyFilter;

  Context& ctx_;
  // Before every widget: the captions are written in the language in force.
  WindowLanguage language_;
  TranslatedTexts texts_{staticMetaObject.className()};
  std::string programDir_;
  std::vector<std::string> arguments_;
  WindowOptions options_;
  ControlBinder binder_;
  QTabWidget* infoMemory_ = nullptr;
  QTabWidget* optionPages_ = nullptr;
  QScrollArea* optionColumn_ = nullptr;
  QGroupBox* functionGroup_ = nullptr;
  QPlainTextEdit* infoMemo_ = nullptr;
  QTableView* mainGrid_ = nullptr;
  QTableView* infoGrid_ = nullptr;
  QTableView* bslGrid_ = nullptr;
  QLabel* nonmainFields_ = nullptr;
  HexViewModel* mainModel_ = nullptr;
  HexViewModel* infoModel_ = nullptr;
  HexViewModel* bslModel_ = nullptr;
  QMenu* popupMenu3_ = nullptr;
  QMenu* popupMenuBsl_ = nullptr;
  QAction* englishAction_ = nullptr;
  std::array<QLabel*, 3> statusPanels_{};
  size_t panelLinesShown_ = 0;
  bool shown_ = false;
  platform::AppTimers timers_;
  RecordsPage* records_ = nullptr;
};

}  // namespace quorlin::ui
