/*
 * Builds the programmer station's main window: menus, a toolbar, four chip and memory tabs, an
 * option column, gauge rows, popup menus on the hex grids, and a status bar. Every widget is bound
 * through binder_ to ctx_.controls. Commands go through Run, which calls a handler on the context
 * and then Render shows whatever the handler changed. The timers' tick and the panel observer also
 * render, and the start-up rules run once, queued after the window first appears. An
 * application-wide filter turns Space and Enter into the auto-programming rule, and MainWindow's
 * own filter gives wheel turns to the option column and mouse events on the info and BSL grids to
 * the view rules.
 */
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/option_clicks.h"
#include "app/startup.h"
#include "app/view_editing.h"
#include "image/nonmain.h"
#include "link/port_discovery.h"
#include "lock_policy_dialog.h"
#include "log_config_dialog.h"
#include "ops/chip_locks.h"
#include "ops/chip_options.h"
#include "ops/chip_selection.h"
#include "ops/engine_commands.h"
#include "ops/file_commands.h"
#include "ops/firmware_upgrade.h"
#include "ops/nonmain_view.h"
#include "ops/port_search.h"
#include "ops/project_commands.h"
#include "ops/read_back.h"
#include "ops/serial_numbers.h"
#include "ops/standalone_download.h"
#include "quorlin_version.h"
#include "records_page.h"
#include "state/control_texts.h"
#include "toolbar_icons.h"
#include "window_language.h"

namespace quorlin::ui {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Wraps LoadObjectFile in the one-argument form a command takes, so the File menu and the Open
// button can both hold it.
void FileOpenBtnClick(Context& ctx) {
  LoadObjectFile(ctx);
}

constexpr const char* kWindowSettingsFile = "QuorlinWindow.ini";
// FitOptionColumn adds it twice, 32 pixels in all, to the width of the option tab bar.
constexpr int kGroupMargin = 16;  // a group box's frame and inner margin, each side
constexpr const char* kGeometryKey = "Window/Geometry";

// The margins are zero, so a column nested in another layout adds no padding of its own.
QWidget* Column(std::initializer_list<QWidget*> widgets) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : widgets) layout->addWidget(w);
  return column;
}

// One line of the main menu: its item, key, command and a separator after it.
struct MenuLine {
  // A member pointer into Controls, so one table can name items of a record that exists only once
  // the window has its context.
  MenuItem Controls::*Item;
  QKeySequence Key;
  // A null command connects nothing; ConfigLogFile1 and About1 get their own handlers in
  // BuildMenus.
  Handler Command;
  bool SeparatorAfter = false;
};

// One toolbar button and its command.
struct ToolLine {
  // A member pointer into Controls; the toolbar button takes its caption, hint, state and object
  // name from that record.
  Button Controls::*Control;
  Picture Look;
  Handler Command;
};

}  // namespace

// The steps run in order: languages are chosen before any caption is built; each page is built
// before a watcher names its pointer; and all watchers exist before the first Render, which
// therefore shows every control.
MainWindow::MainWindow(Context& ctx, std::string programDir, std::vector<std::string> arguments,
                       WindowOptions options)
    : ctx_(ctx),
      programDir_(std::move(programDir)),
      arguments_(std::move(arguments)),
      options_(options),
      timers_(ctx) {
  // Every caption is built in the language chosen before start-up: the
  // window's own and the controls'.
  language_.Apply(ctx_.state.LangEnglish != 0);
  // Fills the controls' captions in the chosen language; the window's own texts_ were set just
  // before.
  ApplyLanguage(ctx_.controls, EnglishChosen(ctx_));
  // The windows come up in the program's start-up order: this one, the
  // lock-policy dialog, then the caption.
  new LockPolicyDialog(binder_, ctx_.controls.RadioGrpLOCK, this);
  QString title = "Quorlin Programmer Wizard";
  // Only the title shows simulated programmers.
  if (options_.Simulated) title += " — simulated programmers (demo, no hardware)";
  setWindowTitle(title);

  // The records page gets its settings file and the program folder; it is shown only from the
  // records menu.
  records_ = new RecordsPage(ctx_, SettingsPath(), Q(programDir_), this);
  BuildMenus();
  BuildToolbar();
  auto* fileLabel = new QLabel;
  fileLabel->setStyleSheet("color: red; font-weight: bold;");
  binder_.Bind(fileLabel, ctx_.controls.FileLabel);

  Controls& c = ctx_.controls;
  infoMemory_ = new QTabWidget;
  infoMemory_->addTab(BuildChipPage(), Q(c.TabSheetChip.Caption));
  infoMemory_->addTab(BuildViewPage(c.MainViewer, mainGrid_, mainModel_), Q(c.MainMemory.Caption));
  infoMemory_->addTab(BuildInfoPage(), Q(c.InfoFlash.Caption));
  infoMemory_->addTab(BuildViewPage(c.BSL_Viewer, bslGrid_, bslModel_), Q(c.TabSheetBSL.Caption));
  // The red file label stands above the tabs across the whole window.
  setCentralWidget(Column({fileLabel, infoMemory_}));
  BuildPopupMenus();
  BuildStatusBar();

  // The page the operator clicks stays until a command shows another.
  connect(infoMemory_, &QTabWidget::currentChanged, this,
          [this](int index) { ctx_.controls.ActiveChipPage = static_cast<ChipPage>(index); });
  // Same order as the tabs, so index i names tab i.
  const std::array<Page*, 4> pages{&c.TabSheetChip, &c.MainMemory, &c.InfoFlash, &c.TabSheetBSL};
  for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
    // Each tab's visibility and caption follow its Page record.
    binder_.Watch<Page>(*pages[i], [this, i](const Page& page) {
      infoMemory_->setTabVisible(i, page.Visible);
      infoMemory_->setTabText(i, Q(page.Caption));
    });
  }
  // setCurrentIndex fires currentChanged, which writes the same page back; the record is then
  // equal to the last copy, so nothing loops.
  binder_.Watch<ChipPage>(c.ActiveChipPage,
                          [this](ChipPage page) { infoMemory_->setCurrentIndex(static_cast<int>(page)); });
  binder_.Watch<OptionPage>(
      c.ActiveOptionPage, [this](OptionPage page) { optionPages_->setCurrentIndex(static_cast<int>(page)); });
  // The models read their views by reference; a changed HexView record only has to reset its model
  // so the grid asks again.
  binder_.Watch<HexView>(c.MainViewer, [this](const HexView&) { mainModel_->Rebuilt(); });
  binder_.Watch<HexView>(c.InfoViewer, [this](const HexView&) { infoModel_->Rebuilt(); });
  binder_.Watch<HexView>(c.BSL_Viewer, [this](const HexView&) { bslModel_->Rebuilt(); });
  // This also runs on the first Render. englishAction_ has to exist by then, and BuildMenus sets
  // it.
  binder_.Watch<uint8_t>(ctx_.state.LangEnglish, [this](uint8_t english) {
    englishAction_->setChecked(english);
    language_.Apply(english != 0);
    texts_.Retranslate();
    records_->Retranslate();
    // The captions of the other language are as wide as they are, once the
    // layouts have taken them in.
    QMetaObject::invokeMethod(
        this, [this] { FitOptionColumn(); }, Qt::QueuedConnection);
  });

  // The operator presses Space or Enter with one hand while placing chips:
  // whichever control of this window has the focus, the keys reach the rule,
  // and a click leaves no button holding the focus to take them.
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) button->setFocusPolicy(Qt::TabFocus);
  // Watches key presses of the whole application. TakesStartKeys limits them to this window, and
  // the filter is deleted with the window.
  qApp->installEventFilter(new StartKeyFilter(this));

  // Every change to the panel's lines appends the new ones to the information memo.
  ctx_.panel.SetObserver([this] { ShowPanelLines(); });
  // Lets the core close the window, which goes through closeEvent like the close button.
  ctx_.closeMainWindow = [this] { close(); };
  timers_.SetAfterTick([this] {
    // After the close rules have run, a tick renders nothing more.
    if (ctx_.mainWindowClosed) return;
    Render();
    records_->NoteRunState();
  });
  // The second timer starts only after the start-up rules, in showEvent.
  timers_.StartTimer1();
  Render();
  // After the first Render, so the saved geometry applies to a window whose widgets are already in
  // their state.
  RestoreGeometry();
}

// Shared with main, which reads the saved language from the same file before the window exists.
QString WindowSettingsPath(const std::string& programDir) {
  return QDir(Q(programDir)).filePath(kWindowSettingsFile);
}

QString MainWindow::SettingsPath() const {
  return WindowSettingsPath(programDir_);
}

void MainWindow::RestoreGeometry() {
  // The default size fits a 1366x768 screen; a smaller screen gets no more than it has.
  const QSize available = screen()->availableGeometry().size();
  // The default size first: a missing or unreadable saved geometry makes restoreGeometry fail and
  // leave this size.
  resize(std::min(kDefaultWidth, available.width()), std::min(kDefaultHeight, available.height()));
  const QSettings settings(SettingsPath(), QSettings::IniFormat);
  restoreGeometry(settings.value(kGeometryKey).toByteArray());
}

void MainWindow::SaveGeometry() const {
  QSettings settings(SettingsPath(), QSettings::IniFormat);
  settings.setValue(kGeometryKey, saveGeometry());
}

// Titles marked with QT_TR_NOOP are registered with texts_, which sets them in the current
// language and again on every switch. A null title marks the Help menu.
void MainWindow::BuildMenus() {
  const std::array<std::pair<const char*, std::vector<MenuLine>>, 4> menus{{
      {QT_TR_NOOP("文件"),
       {{&Controls::LoadFiles, Qt::Key_F3, FileOpenBtnClick},
        {&Controls::SaveFile1, Qt::Key_F2, SpdBtnSaveClick, true},
        {&Controls::ConfigLogFile1, {}, nullptr, true},
        {&Controls::SavetoProjectFile1, {}, [](Context& ctx) { SavetoProjectFile1Click(ctx); }},
        {&Controls::LoadProjectFile1, {}, [](Context& ctx) { LoadProjectFile1Click(ctx); }, true},
        {&Controls::Exit1, {}, SpdBtnExitClick}}},
      {QT_TR_NOOP("常用命令"),
       {{&Controls::Download1, Qt::Key_F4, SpdBtnDownLoadClick, true},
        {&Controls::CheckFuse1, Qt::Key_F6, nullptr},  // starts nothing
        {&Controls::BlankCheck1, Qt::Key_F7, SpdBtnBlankChkClick},
        {&Controls::EraseChip1, Qt::Key_F8, SpdBtnEraseClick},
        {&Controls::Programming1, Qt::Key_F9, SpdBtnProgClick},
        {&Controls::VerifyProgram1, Qt::Key_F10, SpdBtnVerifyClick},
        {&Controls::BlewFuse1, Qt::Key_F11, nullptr, true},  // starts nothing
        {&Controls::ReadChipmemory1, Qt::Key_F12, ReadChipmemory1Click},
        {&Controls::ReadBSLMemory1, {}, ReadBSLMemory1Click, true},
        {&Controls::AutoProg1, Qt::Key_F5, AutoProg1Click},
        {&Controls::DSSMMASSERASE1, {}, DSSMMASSERASE1Click},
        {&Controls::DSSMFactoryReset1, {}, DSSMFactoryReset1Click, true},
        {&Controls::DoFirmwareUpgrade1, {}, DoFirmwareUpgrade1Click}}},
      {QT_TR_NOOP("其他命令"),
       {{&Controls::ResetProgX, {}, ResetProgXClick},
        {&Controls::ReadAdresData, {}, ReadAdresDataClick},
        {&Controls::OpenComX, {}, OpenComXClick, true},
        {&Controls::EnglishMessages1, {}, EnglishMessages1Click}}},
      {nullptr, {{&Controls::About1, Qt::Key_F1, nullptr}}},
  }};
  for (const auto& [title, lines] : menus) {
    // Each menu starts untitled; the next lines give it its title.
    QMenu* menu = menuBar()->addMenu(QString());
    // Help keeps its English title in both languages.
    if (title == nullptr)
      menu->setTitle("&Help");
    else
      texts_.Add(title, [menu](const QString& text) { menu->setTitle(text); });
    for (const MenuLine& line : lines) {
      // The action's caption comes from its record through the binder, not from here.
      QAction* action = menu->addAction(QString());
      // An empty key sequence leaves the item without a shortcut.
      action->setShortcut(line.Key);
      binder_.Bind(action, ctx_.controls.*line.Item);
      if (line.Command != nullptr) {
        // Copied into the capture, since line belongs to the local table that ends with this
        // function.
        const Handler command = line.Command;
        connect(action, &QAction::triggered, this, [this, command] { Run(command); });
      }
      if (line.Item == &Controls::ConfigLogFile1)
        connect(action, &QAction::triggered, this, [this] {
          ShowLogConfigDialog(ctx_, this);
          Render();
        });
      if (line.Item == &Controls::About1) connect(action, &QAction::triggered, this, [this] { ShowAbout(); });
      if (line.Item == &Controls::EnglishMessages1) {
        action->setCheckable(true);
        englishAction_ = action;
        // After the switch itself: the next start-up comes up in the language chosen now.
        connect(action, &QAction::triggered, this,
                [this] { SaveEnglish(SettingsPath(), ctx_.state.LangEnglish != 0); });
      }
      if (line.SeparatorAfter) menu->addSeparator();
    }
  }
  // The records menu is not in the table: its texts come only from texts_, and its item opens the
  // records page instead of running a rule.
  QMenu* records = menuBar()->addMenu(QString());
  texts_.Add(QT_TR_NOOP("生产记录"), [records](const QString& text) { records->setTitle(text); });
  QAction* openRecords = records->addAction(QString());
  texts_.Add(QT_TR_NOOP("生产记录..."), [openRecords](const QString& text) { openRecords->setText(text); });
  connect(openRecords, &QAction::triggered, this, [this] {
    // raise brings an open records page to the front instead of opening a second one.
    records_->show();
    records_->raise();
  });
}

void MainWindow::BuildToolbar() {
  QToolBar* bar = addToolBar("Tools");
  bar->setMovable(false);
  bar->setFixedHeight(41);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Left to right on the bar. A null command leaves the button bound but never connected.
  const ToolLine tools[] = {
      {&Controls::SpdBtnExit, Picture::Exit, SpdBtnExitClick},
      {&Controls::SpdBtnOpen, Picture::Open, FileOpenBtnClick},
      {&Controls::SpdBtnSave, Picture::Save, SpdBtnSaveClick},
      {&Controls::SpdBtnDownLoad, Picture::Download, SpdBtnDownLoadClick},
      {&Controls::SpBtnFsctRst, Picture::Reset, ButtonDSSMClick},  // shares its place with CheckFuseBtn
      {&Controls::CheckFuseBtn, Picture::CheckFuse, CheckFuseBtnClick},
      {&Controls::AutoSpdBtn, Picture::Auto, AutoProg1Click},
      {&Controls::SpdBtnBlankChk, Picture::Blank, SpdBtnBlankChkClick},
      {&Controls::SpdBtnErase, Picture::Erase, SpdBtnEraseClick},
      {&Controls::SpdBtnProg, Picture::Program, SpdBtnProgClick},
      {&Controls::SpdBtnVerify, Picture::Verify, SpdBtnVerifyClick},
      {&Controls::SpdBtnFuse, Picture::Fuse, SpdBtnFuseClick},  // shares its place with SpdBtnWtNoMA
      {&Controls::SpdBtnWtNoMA, Picture::Nonmain, SpdBtnWtNoMAClick},
      // Would open the lock-policy dialog; it stays hidden and starts nothing.
      {&Controls::SpdBtnCfgSET, Picture::Nonmain, nullptr},
  };
  for (const ToolLine& tool : tools) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(ToolbarIcon(tool.Look));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The object name is the caption at build time, so it is in the language chosen at start-up.
    button->setObjectName(Q((ctx_.controls.*tool.Control).Text));
    // addWidget returns the action through which the bar shows and hides the button, so the
    // binding sets both.
    binder_.Bind(bar->addWidget(button), button, ctx_.controls.*tool.Control);
    if (tool.Command != nullptr) {
      const Handler command = tool.Command;
      connect(button, &QToolButton::clicked, this, [this, command] { Run(command); });
    }
  }
}

QWidget* MainWindow::BuildChipPage() {
  Controls& c = ctx_.controls;

  auto* chipGroup = texts_.Group(QT_TR_NOOP("芯片设置"));
  auto* chipLayout = new QVBoxLayout(chipGroup);
  auto* nameRow = new QHBoxLayout;
  auto* nameEdit = new QLineEdit;
  auto* devButton = new QPushButton;
  devButton->setObjectName("DevButton");
  devButton->setFixedWidth(32);
  binder_.Bind(nameEdit, c.MCUNameEdit);
  binder_.Bind(devButton, c.DevButton);
  // The device button runs the chip-choice rule, and Render then shows the chosen chip in the name
  // field.
  connect(devButton, &QPushButton::clicked, this, [this] { Run(DevButtonClick); });
  nameRow->addWidget(texts_.Label(QT_TR_NOOP("MCU 型号：")));
  nameRow->addWidget(nameEdit);
  nameRow->addWidget(devButton);
  chipLayout->addLayout(nameRow);
  auto* mapFrame = new QFrame;
  mapFrame->setFrameShape(QFrame::StyledPanel);
  auto* mapLayout = new QGridLayout(mapFrame);
  mapLayout->setContentsMargins(4, 2, 4, 2);
  // The address ranges get a row each: an MSPM0's NONMAIN range is too long
  // to share a row with the main-flash range in the fixed-width option column.
  struct MapCell {
    Label* label;
    int row, column, columnSpan;
  };
  // FlashLabel shares row 0 with LabelFlash, while LabelMF and LabelIF take full rows 1 and 2.
  const std::array<MapCell, 4> mapLabels{
      {{&c.LabelFlash, 0, 0, 1}, {&c.FlashLabel, 0, 1, 1}, {&c.LabelMF, 1, 0, 2}, {&c.LabelIF, 2, 0, 2}}};
  for (const MapCell& cell : mapLabels) {
    auto* widget = new QLabel;
    binder_.Bind(widget, *cell.label);
    mapLayout->addWidget(widget, cell.row, cell.column, 1, cell.columnSpan);
  }
  chipLayout->addWidget(mapFrame);

  auto* ifaceGroup = texts_.Group(QT_TR_NOOP("接口选择"));
  auto* ifaceLayout = new QHBoxLayout(ifaceGroup);
  const std::pair<RadioButton*, Handler> radios[] = {{&c.RadioBtnJTAG, RadioBtnJTAGClick},
                                                     {&c.RadioButtonSBW, RadioButtonSBWClick},
                                                     {&c.RadioBtnBSL, RadioBtnBSLClick}};
  for (const auto& [radio, click] : radios) {
    auto* widget = new QRadioButton;
    binder_.Bind(widget, *radio);
    const Handler command = click;
    // clicked fires only for the operator, so the renderer's setChecked starts no rule.
    connect(widget, &QRadioButton::clicked, this, [this, command] { Run(command); });
    ifaceLayout->addWidget(widget);
  }
  chipLayout->addWidget(ifaceGroup);
  // Boxes with no rule still write their state into the record through their binding; only the
  // first two run a rule on a click.
  const std::pair<CheckBox*, Handler> boxes[] = {{&c.CheckBoxFuse, CheckBoxFuseClick},
                                                 {&c.ChkBoxEnInfoEP, ChkBoxEnInfoEPClick},
                                                 {&c.ChkBoxEnPrtInfoEP, nullptr},
                                                 {&c.CheckBoxBSL, nullptr},
                                                 {&c.ChkBoxBSLWO, nullptr}};
  for (const auto& [box, click] : boxes) {
    auto* widget = new QCheckBox;
    binder_.Bind(widget, *box);
    if (click != nullptr) {
      const Handler command = click;
      connect(widget, &QCheckBox::clicked, this, [this, command] { Run(command); });
    }
    chipLayout->addWidget(widget);
  }
  // The voltage group runs no rule; its choice reaches the record through its button group.
  chipLayout->addWidget(MakeRadioGroupBox(binder_, c.RadioGrpVolt, Qt::Horizontal));

  // Kept for FitOptionColumn, which sets its minimum width from the option tab bar.
  functionGroup_ = texts_.Group(QT_TR_NOOP("烧写功能配置"));
  auto* functionLayout = new QVBoxLayout(functionGroup_);
  functionLayout->addWidget(BuildOptionPages());

  auto* comGroup = texts_.Group(QT_TR_NOOP("通讯配置"));
  auto* comLayout = new QGridLayout(comGroup);
  auto* portList = new QComboBox;
  auto* findButton = new QPushButton;
  binder_.Bind(portList, c.ComboBoxCOM);
  binder_.Bind(findButton, c.BitBtnFindDev);
  connect(findButton, &QPushButton::clicked, this, [this] { Run(BitBtnFindDevClick); });
  comLayout->addWidget(texts_.Label(QT_TR_NOOP("选择设备：")), 0, 0);
  comLayout->addWidget(portList, 0, 1);
  comLayout->addWidget(findButton, 1, 0, 1, 2);

  auto* infoPanel = new QLabel;
  infoPanel->setStyleSheet("color: red; font-weight: bold;");
  binder_.Bind(infoPanel, c.InfoPanel);
  infoMemo_ = new QPlainTextEdit;
  infoMemo_->setReadOnly(true);
  infoMemo_->setStyleSheet("color: blue;");
  infoMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  infoMemo_->setContextMenuPolicy(Qt::ActionsContextMenu);
  infoMemo_->installEventFilter(this);
  // The memo's context menu shows its actions, so this action is the right-click menu.
  auto* clearInformation = new QAction(infoMemo_);
  binder_.Bind(clearInformation, c.ClearInformation1);
  connect(clearInformation, &QAction::triggered, this, [this] { Run(ClearInformation1Click); });
  infoMemo_->addAction(clearInformation);
  auto* right = Column({infoPanel, infoMemo_});
  auto* rightLayout = static_cast<QVBoxLayout*>(right->layout());
  rightLayout->setSpacing(2);
  // One row per gauge in the record, each bound to its own gauge.
  for (Gauge& gauge : c.Gauges) rightLayout->addWidget(BuildGaugeRow(gauge));

  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* chipColumn = Column({chipGroup, comGroup});
  auto* optionColumn = Column({functionGroup_});
  auto* columns = new QWidget;
  auto* columnsLayout = new QHBoxLayout(columns);
  columnsLayout->setContentsMargins(0, 0, 0, 0);
  // A stretch under each column keeps its groups at the top instead of spreading them over the
  // height.
  for (QWidget* column : {chipColumn, optionColumn}) {
    static_cast<QVBoxLayout*>(column->layout())->addStretch(1);
    columnsLayout->addWidget(column);
  }
  auto* left = new QScrollArea;
  left->setWidget(columns);
  left->setWidgetResizable(true);
  left->setFrameShape(QFrame::NoFrame);
  // With no horizontal scroll bar, the area's minimum width from FitOptionColumn is what keeps the
  // option groups from being squeezed.
  left->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A wheel turned to scroll the option column must not change the list or
  // number it passes over: those take the wheel only once clicked.
  for (QWidget* field : left->widget()->findChildren<QWidget*>()) {
    // Only combo boxes and spin boxes are taken, since those change their value when a wheel turns
    // over them.
    if (qobject_cast<QComboBox*>(field) == nullptr && qobject_cast<QAbstractSpinBox*>(field) == nullptr)
      continue;
    // StrongFocus leaves out wheel focus, so the wheel cannot focus the field; eventFilter then
    // sends the turn to the column's scroll bar.
    field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(this);
  }
  // Set only now; eventFilter ignores wheel events until it is set.
  optionColumn_ = left;
  // The right side takes all the extra width; the scroll area keeps its minimum.
  layout->addWidget(left, 0);
  layout->addWidget(right, 1);
  return page;
}

void MainWindow::FitOptionColumn() {
  // The option groups stand in two columns, so that all of them show at the
  // window's first size; a window made smaller scrolls them rather than squeeze.
  functionGroup_->setMinimumWidth(optionPages_->tabBar()->sizeHint().width() + 2 * kGroupMargin);
  // The scroll bar's width is added because a vertical bar that appears would otherwise take its
  // width from the contents.
  optionColumn_->setMinimumWidth(optionColumn_->widget()->sizeHint().width() +
                                 optionColumn_->verticalScrollBar()->sizeHint().width());
}

QWidget* MainWindow::BuildGaugeRow(Gauge& gauge) {
  // Which socket and port the bar shows, and how its last run ended: the
  // operator finds the failed chip without counting bars.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* slot = new QLabel;
  slot->setObjectName("GaugeSlot");
  // Wide enough for a long socket and port label before any gauge has one.
  slot->setMinimumWidth(fontMetrics().horizontalAdvance("C10  /dev/ttyUSB10"));
  auto* bar = new QProgressBar;
  bar->setFixedHeight(18);
  bar->setFormat("%p%");
  bar->setAlignment(Qt::AlignCenter);
  binder_.Bind(bar, gauge);
  auto* outcome = new QLabel;
  outcome->setObjectName("GaugeOutcome");
  outcome->setMinimumWidth(fontMetrics().horizontalAdvance("Failed "));
  layout->addWidget(slot);
  layout->addWidget(bar, 1);
  layout->addWidget(outcome);
  // This second watcher on the same gauge handles the row around the bar. A failed outcome is bold
  // red, any other outcome bold blue, and no outcome is plain.
  binder_.Watch<Gauge>(gauge, [row, slot, outcome](const Gauge& g) {
    row->setVisible(g.Visible);
    slot->setText(Q(g.Slot));
    outcome->setText(Q(g.OutcomeText));
    const QColor colour =
        GaugeBarColour(g.Outcome == GaugeOutcome::Failed ? GaugeColour::Red : GaugeColour::Blue);
    outcome->setStyleSheet(
        g.Outcome == GaugeOutcome::None ? QString() : "font-weight: bold; color: " + colour.name() + ";");
  });
  return row;
}

QWidget* MainWindow::BuildOptionPages() {
  Controls& c = ctx_.controls;
  optionPages_ = new QTabWidget;
  // A check box with a rule runs it on clicked, which only the operator fires.
  auto checkBox = [this](CheckBox& control, Handler click = nullptr) {
    auto* widget = new QCheckBox;
    binder_.Bind(widget, control);
    if (click != nullptr) connect(widget, &QCheckBox::clicked, this, [this, click] { Run(click); });
    return widget;
  };
  auto spin = [this](SpinEdit& control) {
    auto* widget = new QSpinBox;
    binder_.Bind(widget, control);
    return widget;
  };
  auto edit = [this](Edit& control) {
    auto* widget = new QLineEdit;
    binder_.Bind(widget, control);
    return widget;
  };

  // A field with its caption, which names it as the label's buddy.
  auto labelled = [this](QFormLayout* form, const char* caption, QWidget* field) {
    // The caption is registered with texts_, so it is retranslated with the rest.
    QLabel* label = texts_.Label(caption);
    label->setBuddy(field);
    form->addRow(label, field);
  };

  auto* serial = new QWidget;
  auto* serialForm = new QFormLayout(serial);
  // The check box takes the label's place and the spin box the field's.
  serialForm->addRow(checkBox(c.CheckBoxCtrl, CheckBoxCtrlClick), spin(c.SpinEditNum));
  serialForm->addRow(checkBox(c.CheckBoxSN, CheckBoxSNClick));
  labelled(serialForm, QT_TR_NOOP("序列号低位："), edit(c.SNEdit));
  labelled(serialForm, QT_TR_NOOP("序列号高位："), edit(c.SNEditH));
  serialForm->addRow(checkBox(c.CheckBox8B, CheckBox8BClick));
  auto* order = checkBox(c.ChkBoxOrder);
  // The order box's hint has its own record, since the check-box binding sets no tooltip.
  binder_.Watch<std::string>(c.ChkBoxOrderHint,
                             [order](const std::string& hint) { order->setToolTip(Q(hint)); });
  serialForm->addRow(order);
  serialForm->addRow(checkBox(c.ChkBoxPCSN));
  serialForm->addRow(checkBox(c.ChkBoxSNDP, ChkBoxSNDPClick));
  labelled(serialForm, QT_TR_NOOP("序列号增量："), edit(c.GainEdit));
  labelled(serialForm, QT_TR_NOOP("序列号地址："), edit(c.AddrEdit));
  serialForm->addRow(texts_.Label(QT_TR_NOOP("地址为十六进制数据格式")));

  auto* signal = new QWidget;
  auto* signalForm = new QFormLayout(signal);
  // A label too wide for the column puts its field on the next line.
  signalForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
  labelled(signalForm, QT_TR_NOOP("上电稳定时间(ms)："), spin(c.SpinEditPowOn));
  labelled(signalForm, QT_TR_NOOP("掉电稳定时间(ms)："), spin(c.SpinEditPowDw));
  auto* speed = new QComboBox;
  binder_.Bind(speed, c.ComBoxSpdCLK);
  // The speed items are too wide to share a row with their label.
  signalForm->addRow(texts_.Label(QT_TR_NOOP("SWB TCK输出速度选择 :")));
  signalForm->addRow(speed);
  labelled(signalForm, QT_TR_NOOP("SWB TDIO输入输出延时（nS) :"), spin(c.SpinEditSDIO));

  auto* detect = new QWidget;
  auto* detectForm = new QFormLayout(detect);
  detectForm->addRow(checkBox(c.CheckBoxShutPW));
  detectForm->addRow(checkBox(c.ChkBoxBlkEr));
  detectForm->addRow(checkBox(c.CheckBoxAut, CheckBoxAutClick));
  labelled(detectForm, QT_TR_NOOP("芯片放入稳定时间(ms)："), spin(c.SpinEditIn));
  labelled(detectForm, QT_TR_NOOP("芯片拿开稳定时间(ms)："), spin(c.SpinEditOut));
  detectForm->addRow(MakeRadioGroupBox(binder_, c.RadioGrpDSP, Qt::Vertical));

  // Same order as OptionPage, because the tab index is cast straight to it below.
  const std::array<std::pair<QWidget*, Page*>, 3> pages{
      {{serial, &c.TabShtSnNum}, {signal, &c.TabSheetSig}, {detect, &c.TabSheetDET}}};
  for (const auto& [widget, page] : pages) {
    const int index = optionPages_->addTab(widget, Q(page->Caption));
    // Each tab's caption follows its Page record; the index is captured because the tabs never
    // move.
    binder_.Watch<Page>(*page,
                        [this, index](const Page& p) { optionPages_->setTabText(index, Q(p.Caption)); });
  }
  connect(optionPages_, &QTabWidget::currentChanged, this,
          [this](int index) { ctx_.controls.ActiveOptionPage = static_cast<OptionPage>(index); });
  return optionPages_;
}

// Filters both the viewport, which gets the mouse events, and the grid. The model belongs to the
// window, and the grid to whatever page takes it.
QWidget* MainWindow::BuildViewPage(HexView& view, QTableView*& grid, HexViewModel*& model) {
  model = new HexViewModel(ctx_, view, this);
  grid = MakeHexGrid(model);
  grid->viewport()->installEventFilter(this);
  grid->installEventFilter(this);
  return grid;
}

void MainWindow::BuildPopupMenus() {
  Controls& c = ctx_.controls;
  // Popup menu of the info grid, opened from eventFilter after a mouse-up or double-click rule
  // agrees.
  popupMenu3_ = new QMenu(this);
  const std::pair<MenuItem*, Handler> items3[] = {{&c.PopEditOB, PopEditOBClick},
                                                  {&c.PopEditFS, PopEditFSClick},
                                                  {&c.FillIn0x001, FillIn0x001Click},
                                                  {&c.PopF0xFF, PopF0xFFClick},
                                                  {&c.LoadNONMAINData1, LoadNONMAINData1Click},
                                                  {&c.SaveNONMAINData1, SaveNONMAINData1Click}};
  // Items with a null rule are bound but not connected; every entry in this table has one.
  for (const auto& [item, click] : items3) {
    QAction* action = popupMenu3_->addAction(QString());
    binder_.Bind(action, *item);
    if (click != nullptr) {
      const Handler command = click;
      connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    }
  }
  // Popup menu of the BSL grid, opened by a right-button press.
  popupMenuBsl_ = new QMenu(this);
  const std::pair<MenuItem*, Handler> itemsBsl[] = {{&c.SaveBSLData1, MenuItmSavBSLClick},
                                                    {&c.LoadBSLData1, LoadBSLDatafromFile1Click}};
  for (const auto& [item, click] : itemsBsl) {
    QAction* action = popupMenuBsl_->addAction(QString());
    binder_.Bind(action, *item);
    const Handler command = click;
    connect(action, &QAction::triggered, this, [this, command] { Run(command); });
  }
}

void MainWindow::BuildStatusBar() {
  // The checksum panels are as wide as their longer form with the widest
  // value; the last panel holds the file path: it takes the rest of the bar,
  // and its hint shows a path too long for it.
  static constexpr TextId kLabels[] = {TextId::FileChecksumLabel, TextId::ChipChecksumLabel};
  // Measures the label in both languages followed by "0xFFFFFFFF", takes the wider, and adds two
  // spaces, so a language switch never changes the panel's width.
  const auto widest = [this](TextId label) {
    int width = 0;
    for (const bool english : {false, true})
      width = std::max(
          width, fontMetrics().horizontalAdvance(Q(std::string(TextIn(english, label)) + "0xFFFFFFFF")));
    return width + fontMetrics().horizontalAdvance("  ");
  };
  // Every panel but the last has a fixed width from the label at the same index in kLabels; the
  // last one has stretch 1.
  for (size_t i = 0; i < statusPanels_.size(); ++i) {
    statusPanels_[i] = new QLabel;
    const bool last = i + 1 == statusPanels_.size();
    if (!last) statusPanels_[i]->setFixedWidth(widest(kLabels[i]));
    statusBar()->addWidget(statusPanels_[i], last ? 1 : 0);
    binder_.Watch<std::string>(ctx_.controls.StatusPanels[i],
                               [label = statusPanels_[i]](const std::string& text) {
                                 label->setText(Q(text));
                                 // The hint repeats the text, so a path wider than the panel can
                                 // still be read whole.
                                 label->setToolTip(Q(text));
                               });
  }
}

// The chip page has no grid, so it gives nullptr.
QTableView* MainWindow::Grid(ChipPage page) const {
  switch (page) {
    case ChipPage::MainMemory:
      return mainGrid_;
    case ChipPage::InfoFlash:
      return infoGrid_;
    case ChipPage::TabSheetBSL:
      return bslGrid_;
    case ChipPage::TabSheetChip:
      break;
  }
  return nullptr;
}

void MainWindow::Render() {
  binder_.Render();
  // The NONMAIN fields have no record of their own in the binder, so they are computed on every
  // Render.
  ShowNonmainFields();
}

QWidget* MainWindow::BuildInfoPage() {
  // The info tab is the hex grid with a label of decoded NONMAIN fields beside it.
  QWidget* grid = BuildViewPage(ctx_.controls.InfoViewer, infoGrid_, infoModel_);
  nonmainFields_ = new QLabel;
  nonmainFields_->setObjectName("NonmainFields");
  nonmainFields_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  nonmainFields_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  nonmainFields_->setVisible(false);
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid, 1);
  layout->addWidget(nonmainFields_);
  return page;
}

// Shown only for an MSPM0 with a chosen chip; otherwise the text is empty and the label hides.
void MainWindow::ShowNonmainFields() {
  // What the next operation sends: the fuse box changes it without a view rebuild.
  const QString text =
      ctx_.state.IsMSPM0 && ctx_.state.ChipChosen
          ? Q(DescribeBootConfig(ctx_, BootConfigAsSent(ctx_.controls, ctx_.images, ctx_.state)))
          : QString();
  // An unchanged text leaves the label alone, so a Render on every timer tick does not lay it out
  // again.
  if (text == nonmainFields_->text()) return;
  nonmainFields_->setText(text);
  nonmainFields_->setVisible(!text.isEmpty());
}

void MainWindow::Run(Handler handler) {
  handler(ctx_);
  // A handler that closed the window has already run the close rules, so nothing is rendered.
  if (!ctx_.mainWindowClosed) Render();
}

void MainWindow::ShowPanelLines() {
  const auto& lines = ctx_.panel.Lines();
  // Fewer lines than shown means the panel was cleared. For example, with 5 shown and 2 now held,
  // the memo is cleared and both lines are shown again.
  if (lines.size() < panelLinesShown_) {
    infoMemo_->clear();
    panelLinesShown_ = 0;
  }
  for (; panelLinesShown_ < lines.size(); ++panelLinesShown_)
    infoMemo_->appendPlainText(Q(lines[panelLinesShown_]));
  // The memo always ends scrolled to its newest line.
  infoMemo_->verticalScrollBar()->setValue(infoMemo_->verticalScrollBar()->maximum());
}

void MainWindow::ShowAbout() {
  // Modal; its labels are fixed English text, not records.
  QDialog about(this);
  about.setWindowTitle("About");
  auto* layout = new QVBoxLayout(&about);
  auto* pictures = new QHBoxLayout;
  for (Picture picture : {Picture::Gang, Picture::Chip}) {
    auto* label = new QLabel;
    label->setPixmap(AboutPicture(picture, 72));
    pictures->addWidget(label);
  }
  layout->addLayout(pictures);
  auto* title = new QLabel("<b>Quorlin Flash MCU Programmer</b>");
  title->setObjectName("LabelATL");
  layout->addWidget(title);
  // The version --version prints, from the one the build names.
  layout->addWidget(new QLabel("Version V" QUORLIN_VERSION));
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(ok, &QDialogButtonBox::accepted, &about, &QDialog::accept);
  layout->addWidget(ok);
  about.exec();
}

bool MainWindow::TakesStartKeys(const QObject* watched) const {
  const auto* receiver = qobject_cast<const QWidget*>(watched);
  // Only key presses sent to widgets of this window count; a key in a dialog or another top-level
  // window is left alone.
  if (receiver == nullptr || receiver->window() != this) return false;
  // A key a field leaves unused travels on to its parents: the field it was
  // typed into decides.
  const QWidget* widget = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : receiver;
  // Typing into a field keeps its Space and Enter.
  const auto* line = qobject_cast<const QLineEdit*>(widget);
  // Editable line edits and every spin box keep the keys.
  if ((line != nullptr && !line->isReadOnly()) || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr)
    return false;
  const auto* text = qobject_cast<const QPlainTextEdit*>(widget);
  // A read-only text area such as the information memo passes the keys on; an editable one keeps
  // them.
  return text == nullptr || text->isReadOnly();
}

bool MainWindow::HandleKey(int key) {
  // Space becomes ' ' and Return or Enter becomes carriage return; any other key gives 0 and is
  // left to the widget.
  const int code = key == Qt::Key_Space ? ' ' : (key == Qt::Key_Return || key == Qt::Key_Enter) ? '\r' : 0;
  // The state decides whether the key starts a run; when it does not, the key goes on to its
  // widget.
  if (code == 0 || !KeyStartsAutoProgramming(ctx_.state, code)) return false;
  Run(AutoProg1Click);
  return true;
}

StartKeyFilter::StartKeyFilter(MainWindow* window) : QObject(window), window_(window) {}

bool StartKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !window_->TakesStartKeys(watched)) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // A key held down starts one run, not one per repeat.
  if (key->isAutoRepeat()) return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return;
  return window_->HandleKey(key->key());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A wheel turn over an unfocused combo or spin box in the option column is sent to the column's
  // scroll bar and taken.
  if (event->type() == QEvent::Wheel && optionColumn_ != nullptr) {
    auto* field = qobject_cast<QWidget*>(watched);
    if (field != nullptr && !field->hasFocus() && optionColumn_->isAncestorOf(field)) {
      QCoreApplication::sendEvent(optionColumn_->verticalScrollBar(), event);
      return true;
    }
  }
  // The filters are installed as the grids are built, so events can come in before both grid
  // pointers exist.
  if (infoGrid_ == nullptr || bslGrid_ == nullptr) return QMainWindow::eventFilter(watched, event);
  const bool infoOrBsl = watched == infoGrid_->viewport() || watched == bslGrid_->viewport();
  const QEvent::Type type = event->type();
  const bool mouseEvent = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                          type == QEvent::MouseButtonDblClick;
  // Only mouse presses, releases and double-clicks on the info and BSL viewports reach the view
  // rules; the main grid's events pass on.
  if (!infoOrBsl || !mouseEvent) return QMainWindow::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // The press rule gets viewport coordinates for both grids. On the BSL grid, a right button
      // then opens its popup and takes the event.
      InfoViewerMouseDown(ctx_, mouse->position().toPoint().x(), mouse->position().toPoint().y());
      if (watched == bslGrid_->viewport() && mouse->button() == Qt::RightButton) {
        popupMenuBsl_->popup(mouse->globalPosition().toPoint());
        return true;
      }
      break;
    case QEvent::MouseButtonRelease: {
      // The release rule serves the info grid only.
      if (watched != infoGrid_->viewport()) break;
      const QModelIndex index = infoGrid_->indexAt(mouse->position().toPoint());
      // The grid counts the header as row 0.
      const int row = index.isValid() ? index.row() + 1 : 0;
      const int column = index.isValid() ? index.column() : 0;
      if (InfoViewerMouseUp(ctx_, row, column, mouse->button() == Qt::RightButton))
        popupMenu3_->popup(mouse->globalPosition().toPoint());
      // The release rule may change the record, so it is rendered whether or not the popup opened.
      Render();
      break;
    }
    case QEvent::MouseButtonDblClick:
      // The popup opens where the record says the mouse was, mapped from viewport to screen
      // coordinates.
      if (watched == infoGrid_->viewport() && InfoViewerDblClick(ctx_))
        popupMenu3_->popup(
            infoGrid_->viewport()->mapToGlobal(QPoint(ctx_.controls.ViewMouseX, ctx_.controls.ViewMouseY)));
      // Double-clicks on either grid are taken, so the grid itself never acts on them.
      return true;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // shown_ makes the start-up run only on the first show, not when the window is shown again after
  // being minimised or hidden.
  if (shown_) return;
  shown_ = true;
  // After the window is on screen, so the start-up boxes stand over it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The start-up rules run first. The command-line lock permission is then set over what
        // they left, before the production start is armed.
        FormShow(ctx_, programDir_, arguments_);
        if (options_.AllowPermanentLock) ctx_.state.LockPolicy = PermanentLockPolicy::Allow;
        ArmProductionStart(ctx_.state, options_.Production);
        records_->OpenStore();
        Render();
        // The second timer starts last, once the start-up and the records store are in place.
        timers_.StartTimer2();
      },
      Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The geometry is saved and the timers stopped before the close rules, so no tick runs while or
  // after they do.
  SaveGeometry();
  timers_.StopAll();
  // Skipped when the core already closed the window itself; the close is always accepted.
  if (!ctx_.mainWindowClosed) FormClose(ctx_);
  event->accept();
}

}  // namespace quorlin::ui
