#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/startup.h"
#include "chips/chip_selection.h"
#include "image/object_file_load.h"
#include "link/channels.h"
#include "link/port_discovery.h"

namespace quorlin::ui {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

void LoadFile(Context& ctx) {
  LoadObjectFile(ctx);
}

QWidget* Column(std::initializer_list<QWidget*> widgets) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* w : widgets) layout->addWidget(w);
  return column;
}

}  // namespace

MainWindow::MainWindow(Context& ctx, std::string programDir, std::vector<std::string> arguments)
    : ctx_(ctx), programDir_(std::move(programDir)), arguments_(std::move(arguments)), timers_(ctx) {
  setWindowTitle("Quorlin Programmer Wizard");
  setFixedSize(kClientWidth, kClientHeight);
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  BuildMenus();
  BuildToolbar();
  auto* fileLabel = new QLabel;
  fileLabel->setStyleSheet("color: red; font-weight: bold;");
  binder_.Bind(fileLabel, ctx_.controls.FileLabel);

  infoMemory_ = new QTabWidget;
  infoMemory_->addTab(BuildChipPage(), Q(ctx_.controls.TabSheetChip.Caption));
  infoMemory_->addTab(new QWidget, Q(ctx_.controls.MainMemory.Caption));
  infoMemory_->addTab(new QWidget, Q(ctx_.controls.InfoFlash.Caption));
  infoMemory_->addTab(new QWidget, Q(ctx_.controls.TabSheetBSL.Caption));
  setCentralWidget(Column({fileLabel, infoMemory_}));
  BuildStatusBar();

  ctx_.panel.SetObserver([this] { ShowPanelLines(); });
  ctx_.closeMainWindow = [this] { close(); };
  timers_.SetAfterTick([this] {
    if (!ctx_.mainWindowClosed) Render();
  });
  timers_.StartTimer1();
  Render();
}

void MainWindow::BuildMenus() {
  auto add = [this](QMenu* menu, const char* caption, QKeySequence key = {},
                    std::function<void(Context&)> handler = nullptr) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    if (!key.isEmpty()) action->setShortcut(key);
    if (handler) connect(action, &QAction::triggered, this, [this, handler] { Run(handler); });
    return action;
  };
  QMenu* file = menuBar()->addMenu("文件");
  add(file, "Load File-加载数据", Qt::Key_F3, LoadFile);
  add(file, "Save File-保存数据", Qt::Key_F2);
  file->addSeparator();
  add(file, "Config Log File-配置Log");
  file->addSeparator();
  add(file, "Save to Project File");
  add(file, "Load From Project File");
  file->addSeparator();
  add(file, "E&xit-退出", {}, SpdBtnExitClick);

  QMenu* commands = menuBar()->addMenu("常用命令");
  add(commands, "&Download-下载", Qt::Key_F4);
  commands->addSeparator();
  add(commands, "&Check Fuse-检查熔丝", Qt::Key_F6);
  add(commands, "&Blank Check-查空", Qt::Key_F7);
  add(commands, "&Erase Chip - 擦除", Qt::Key_F8);
  add(commands, "&Programming-编程", Qt::Key_F9);
  add(commands, "&Verify Program-校验", Qt::Key_F10);
  add(commands, "Blew &Fuse-吹熔丝", Qt::Key_F11)->setVisible(false);
  commands->addSeparator();
  add(commands, "Read Chip - 读取芯片", Qt::Key_F12);
  add(commands, "Read BSL Memory-读BSL");
  commands->addSeparator();
  add(commands, "Auto Program-自动", Qt::Key_F5);
  add(commands, "DSSM-Mass Erase");
  add(commands, "DSSM-Factory Reset");
  commands->addSeparator();
  add(commands, "Do Firmware Upgrade-固件升级");

  QMenu* other = menuBar()->addMenu("其他命令");
  add(other, "启用联机监控（复位）", {}, ResetProgXClick);
  add(other, "读指定地址数据");
  add(other, "断开COM口连接", {}, OpenComXClick);

  QMenu* help = menuBar()->addMenu("&Help");
  QAction* about = add(help, "About", Qt::Key_F1);
  connect(about, &QAction::triggered, this, [this] { ShowAbout(); });
}

void MainWindow::BuildToolbar() {
  QToolBar* bar = addToolBar("Tools");
  bar->setMovable(false);
  bar->setFixedHeight(41);
  Controls& c = ctx_.controls;
  auto add = [&](Button& control, std::function<void(Context&)> handler = nullptr) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    binder_.Bind(bar->addWidget(button), button, control);
    if (handler) connect(button, &QToolButton::clicked, this, [this, handler] { Run(handler); });
  };
  add(c.SpdBtnExit, SpdBtnExitClick);
  add(c.SpdBtnOpen, LoadFile);
  add(c.SpdBtnSave);
  add(c.SpdBtnDownLoad);
  add(c.SpBtnFsctRst);
  add(c.CheckFuseBtn);
  add(c.AutoSpdBtn);
  add(c.SpdBtnBlankChk);
  add(c.SpdBtnErase);
  add(c.SpdBtnProg);
  add(c.SpdBtnVerify);
  add(c.SpdBtnFuse);
  add(c.SpdBtnWtNoMA);
}

QWidget* MainWindow::BuildChipPage() {
  Controls& c = ctx_.controls;

  auto* chipGroup = new QGroupBox("芯片设置");
  auto* chipLayout = new QVBoxLayout(chipGroup);
  auto* nameRow = new QHBoxLayout;
  auto* nameEdit = new QLineEdit;
  auto* devButton = new QPushButton;
  binder_.Bind(nameEdit, c.MCUNameEdit);
  binder_.Bind(devButton, c.DevButton);
  connect(devButton, &QPushButton::clicked, this, [this] { Run(DevButtonClick); });
  nameRow->addWidget(new QLabel("MCU 型号："));
  nameRow->addWidget(nameEdit);
  nameRow->addWidget(devButton);
  chipLayout->addLayout(nameRow);
  for (Label* label : {&c.LabelFlash, &c.FlashLabel, &c.LabelMF, &c.LabelIF}) {
    auto* widget = new QLabel;
    binder_.Bind(widget, *label);
    chipLayout->addWidget(widget);
  }
  auto* ifaceGroup = new QGroupBox("接口选择");
  auto* ifaceLayout = new QHBoxLayout(ifaceGroup);
  for (RadioButton* radio : {&c.RadioBtnJTAG, &c.RadioButtonSBW, &c.RadioBtnBSL}) {
    auto* widget = new QRadioButton;
    binder_.Bind(widget, *radio);
    ifaceLayout->addWidget(widget);
  }
  chipLayout->addWidget(ifaceGroup);
  for (CheckBox* box :
       {&c.CheckBoxFuse, &c.ChkBoxEnInfoEP, &c.ChkBoxEnPrtInfoEP, &c.CheckBoxBSL, &c.ChkBoxBSLWO}) {
    auto* widget = new QCheckBox;
    binder_.Bind(widget, *box);
    chipLayout->addWidget(widget);
  }
  auto* voltGroup = new QGroupBox;
  auto* voltButtons = new QButtonGroup(voltGroup);
  auto* voltLayout = new QHBoxLayout(voltGroup);
  for (int i = 0; i < static_cast<int>(c.RadioGrpVolt.Items.size()); ++i) {
    auto* radio = new QRadioButton;
    voltButtons->addButton(radio, i);
    voltLayout->addWidget(radio);
  }
  binder_.Bind(voltGroup, voltButtons, c.RadioGrpVolt);
  chipLayout->addWidget(voltGroup);

  auto* functionGroup = new QGroupBox("烧写功能配置");
  auto* functionLayout = new QVBoxLayout(functionGroup);
  functionLayout->addWidget(BuildOptionPages());

  auto* comGroup = new QGroupBox("通讯配置");
  auto* comLayout = new QHBoxLayout(comGroup);
  auto* portList = new QComboBox;
  auto* findButton = new QPushButton;
  binder_.Bind(portList, c.ComboBoxCOM);
  binder_.Bind(findButton, c.BitBtnFindDev);
  connect(findButton, &QPushButton::clicked, this, [this] { Run(BitBtnFindDevClick); });
  comLayout->addWidget(new QLabel("选择设备："));
  comLayout->addWidget(portList, 1);
  comLayout->addWidget(findButton);

  auto* infoPanel = new QLabel;
  infoPanel->setStyleSheet("color: red; font-weight: bold;");
  binder_.Bind(infoPanel, c.InfoPanel);
  infoMemo_ = new QPlainTextEdit;
  infoMemo_->setReadOnly(true);
  infoMemo_->setStyleSheet("color: blue;");
  infoMemo_->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* clearInformation = new QAction("Clear Information", infoMemo_);
  connect(clearInformation, &QAction::triggered, this, [this] { Run(ClearInfo); });
  infoMemo_->addAction(clearInformation);
  auto* right = Column({infoPanel, infoMemo_});
  auto* rightLayout = static_cast<QVBoxLayout*>(right->layout());
  rightLayout->setSpacing(2);
  for (Gauge& gauge : c.Gauges) {
    auto* bar = new QProgressBar;
    bar->setFixedHeight(18);
    bar->setFormat("%p%");
    binder_.Bind(bar, gauge);
    rightLayout->addWidget(bar);
  }

  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  // The option groups scroll rather than squeeze into the fixed window height.
  auto* left = new QScrollArea;
  left->setWidget(Column({chipGroup, functionGroup, comGroup}));
  left->setWidgetResizable(true);
  left->setFrameShape(QFrame::NoFrame);
  left->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  left->setFixedWidth(340);
  layout->addWidget(left, 0);
  layout->addWidget(right, 1);
  return page;
}

QWidget* MainWindow::BuildOptionPages() {
  Controls& c = ctx_.controls;
  optionPages_ = new QTabWidget;
  auto checkBox = [this](CheckBox& control) {
    auto* widget = new QCheckBox;
    binder_.Bind(widget, control);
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

  auto* serial = new QWidget;
  auto* serialForm = new QFormLayout(serial);
  serialForm->addRow(checkBox(c.CheckBoxCtrl), spin(c.SpinEditNum));
  serialForm->addRow(checkBox(c.CheckBoxSN));
  serialForm->addRow("序列号低位：", edit(c.SNEdit));
  serialForm->addRow("序列号高位：", edit(c.SNEditH));
  serialForm->addRow(checkBox(c.CheckBox8B), checkBox(c.ChkBoxOrder));
  serialForm->addRow(checkBox(c.ChkBoxPCSN), checkBox(c.ChkBoxSNDP));
  serialForm->addRow("序列号增量：", edit(c.GainEdit));
  serialForm->addRow("序列号地址：", edit(c.AddrEdit));
  serialForm->addRow(new QLabel("地址为十六进制数据格式"));

  auto* signal = new QWidget;
  auto* signalForm = new QFormLayout(signal);
  signalForm->addRow("上电稳定时间(ms)：  ", spin(c.SpinEditPowOn));
  signalForm->addRow("掉电稳定时间(ms)：   ", spin(c.SpinEditPowDw));
  auto* speed = new QComboBox;
  binder_.Bind(speed, c.ComBoxSpdCLK);
  signalForm->addRow("SWB TCK输出速度选择 :   ", speed);
  signalForm->addRow("SWB TDIO输入输出延时（nS) :    ", spin(c.SpinEditSDIO));

  auto* detect = new QWidget;
  auto* detectForm = new QFormLayout(detect);
  detectForm->addRow(checkBox(c.CheckBoxShutPW));
  detectForm->addRow(checkBox(c.ChkBoxBlkEr));
  detectForm->addRow(checkBox(c.CheckBoxAut));
  detectForm->addRow("芯片放入稳定时间(ms)： ", spin(c.SpinEditIn));
  detectForm->addRow("芯片拿开稳定时间(ms)： ", spin(c.SpinEditOut));
  auto* display = new QGroupBox;
  auto* displayButtons = new QButtonGroup(display);
  auto* displayLayout = new QVBoxLayout(display);
  for (int i = 0; i < static_cast<int>(c.RadioGrpDSP.Items.size()); ++i) {
    auto* radio = new QRadioButton;
    displayButtons->addButton(radio, i);
    displayLayout->addWidget(radio);
  }
  binder_.Bind(display, displayButtons, c.RadioGrpDSP);
  detectForm->addRow(display);

  optionPages_->addTab(serial, Q(c.TabShtSnNum.Caption));
  optionPages_->addTab(signal, Q(c.TabSheetSig.Caption));
  optionPages_->addTab(detect, Q(c.TabSheetDET.Caption));
  connect(optionPages_, &QTabWidget::currentChanged, this,
          [this](int index) { ctx_.controls.ActiveOptionPage = static_cast<OptionPage>(index); });
  return optionPages_;
}

void MainWindow::BuildStatusBar() {
  static constexpr int kWidths[] = {180, 180, 300};
  for (size_t i = 0; i < statusPanels_.size(); ++i) {
    statusPanels_[i] = new QLabel;
    statusPanels_[i]->setFixedWidth(kWidths[i]);
    statusBar()->addWidget(statusPanels_[i]);
  }
}

void MainWindow::Render() {
  const Controls& c = ctx_.controls;
  binder_.RenderAll();
  const std::array<const Page*, 4> pages{&c.TabSheetChip, &c.MainMemory, &c.InfoFlash, &c.TabSheetBSL};
  for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
    infoMemory_->setTabVisible(i, pages[i]->Visible);
    infoMemory_->setTabText(i, Q(pages[i]->Caption));
  }
  infoMemory_->setCurrentIndex(static_cast<int>(c.ActiveChipPage));
  optionPages_->setCurrentIndex(static_cast<int>(c.ActiveOptionPage));
  for (size_t i = 0; i < statusPanels_.size(); ++i) statusPanels_[i]->setText(Q(c.StatusPanels[i]));
}

void MainWindow::Run(const std::function<void(Context&)>& handler) {
  handler(ctx_);
  if (!ctx_.mainWindowClosed) Render();
}

void MainWindow::ShowPanelLines() {
  const auto& lines = ctx_.panel.Lines();
  if (lines.size() < panelLinesShown_) {
    infoMemo_->clear();
    panelLinesShown_ = 0;
  }
  for (; panelLinesShown_ < lines.size(); ++panelLinesShown_)
    infoMemo_->appendPlainText(Q(lines[panelLinesShown_]));
}

void MainWindow::ShowAbout() {
  QMessageBox about(this);
  about.setWindowTitle("About");
  about.setText("<b>Quorlin Flash MCU Programmer</b><br>Version V3.1");
  about.setStandardButtons(QMessageBox::Ok);
  about.exec();
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // After the window is on screen, so the start-up boxes stand over it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        Run([this](Context& ctx) { FormShow(ctx, programDir_, arguments_); });
        timers_.StartTimer2();
      },
      Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  timers_.StopAll();
  if (!ctx_.mainWindowClosed) FormClose(ctx_);
  event->accept();
}

}  // namespace quorlin::ui
