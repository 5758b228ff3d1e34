#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <fstream>

#include "window_fixture.h"

namespace quorlin::ui {
namespace {

using WindowFixture = TestWindow<>;

std::string ResultFile(const WindowFixture& f) {
  return f.dir.filePath("ResDW.Txt").toStdString();
}

TEST(MainWindow, ShellShowsStartupLinesAndMissingFirmwareBox) {
  WindowFixture f;
  EXPECT_EQ(f.window->windowTitle(), "Quorlin Programmer Wizard");
  ASSERT_TRUE(
      f.WaitFor([&] { return f.ctx->state.StartupPending == 0 && f.ctx->panel.Lines().size() >= 2; }));
  const QString text = f.window->MessagePanelWidget()->toPlainText();
  EXPECT_TRUE(text.contains("> 14:03:22 Hello Quorlin User!------"));
  EXPECT_TRUE(text.contains("File of \"QuorlinX.FWR\" not Found!"));
  ASSERT_EQ(f.prompter.Boxes().size(), 1u);
  EXPECT_NE(f.prompter.Boxes()[0].Text.find("文件\"QuorlinX.FWR\"没有找到，请确认！"), std::string::npos);
  EXPECT_EQ(f.ctx->state.ProgramDir, f.dir.path().toStdString() + "/");
}

TEST(MainWindow, ExitWritesResultAndClosesButCloseBoxDoesNot) {
  {
    WindowFixture f;
    ASSERT_TRUE(f.WaitForStartup());
    QAction* exit = f.MenuAction("E&xit-退出");
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_TRUE(f.ctx->mainWindowClosed);
    std::ifstream result(ResultFile(f), std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    EXPECT_EQ(line, "Download Failed!\r\n");
  }
  {
    WindowFixture f;
    ASSERT_TRUE(f.WaitForStartup());
    f.window->close();
    EXPECT_TRUE(f.ctx->mainWindowClosed);
    EXPECT_FALSE(std::ifstream(ResultFile(f)).good());
  }
}

TEST(MainWindow, AutoExitClosesTheWindowFromTheTimer) {
  WindowFixture f({"project", "off"});
  ASSERT_TRUE(f.WaitForStartup());
  f.ctx->state.DevicesFound = 1;
  f.ctx->state.DownloadsDone = 1;
  ASSERT_TRUE(f.WaitFor([&] { return !f.window->isVisible(); }));
  std::ifstream result(ResultFile(f), std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
  EXPECT_EQ(line, "Download Success\r\n");
}

TEST(MainWindow, ClearInformationEmptiesThePanel) {
  WindowFixture f;
  ASSERT_TRUE(f.WaitForStartup());
  QAction* clear = f.window->MessagePanelWidget()->actions().value(0);
  ASSERT_NE(clear, nullptr);
  clear->trigger();
  EXPECT_TRUE(f.window->MessagePanelWidget()->toPlainText().isEmpty());
  f.ctx->panel.Append("after");
  EXPECT_EQ(f.window->MessagePanelWidget()->toPlainText(), "after");
}

// Space and Enter in a number or text field are typing, not a start.
TEST(MainWindow, SpaceInANumberFieldDoesNotStartAutomaticProgramming) {
  WindowFixture f;
  ASSERT_TRUE(f.WaitForStartup());
  ASSERT_TRUE(f.Activate());
  // One programmer on channel 1: a start shows as its busy channel.
  std::string error;
  ASSERT_TRUE(f.ctx->ports[0]->Open(error)) << error;
  f.ctx->channels[0].Connected = 1;
  f.ctx->state.ChannelCount = 1;
  f.ChooseChip("MSP430F5529");
  f.LoadFile("app.txt", "@4400\r\n31 40\r\nq\r\n");
  ASSERT_EQ(f.ctx->state.ImageLoaded, 1);
  f.window->findChildren<QTabWidget*>()[1]->setCurrentIndex(static_cast<int>(OptionPage::TabSheetSig));
  QSpinBox* powerOn = nullptr;
  for (QSpinBox* spin : f.window->findChildren<QSpinBox*>())
    if (spin->isVisible() && powerOn == nullptr) powerOn = spin;
  ASSERT_NE(powerOn, nullptr);
  QTest::mouseClick(powerOn, Qt::LeftButton);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus == powerOn || powerOn->isAncestorOf(focus));
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
    QTest::keyClick(static_cast<QWidget*>(nullptr), key);
  EXPECT_EQ(f.ctx->channels[0].Busy, 0);
  // In the memory view the same key starts it.
  f.window->Pages()->setCurrentIndex(static_cast<int>(ChipPage::MainMemory));
  QTableView* grid = f.window->Grid(ChipPage::MainMemory);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(0, 1)).center());
  ASSERT_EQ(QApplication::focusWidget(), grid);
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
  EXPECT_EQ(f.ctx->channels[0].Busy, 1);
}

// The field a form row labels.
QWidget* FieldLabelled(const MainWindow& window, const QString& label) {
  for (QLabel* l : window.findChildren<QLabel*>())
    if (l->text() == label) return l->buddy();
  return nullptr;
}

// A project saved with its boxes ticked opens with the fields those boxes
// govern ready to edit, as after clicking the boxes.
TEST(MainWindow, AProjectLoadedWithTickedBoxesLeavesTheirFieldsEnabled) {
  WindowFixture f;
  ASSERT_TRUE(f.WaitForStartup());
  f.ChooseChip("MSP430F5529");
  f.LoadFile("app.txt", "@4400\r\n31 40\r\nq\r\n");
  std::vector<QCheckBox*> boxes;
  for (QCheckBox* box : f.window->findChildren<QCheckBox*>()) {
    const std::string text = box->text().toStdString();
    if (text == f.ctx->controls.CheckBoxSN.Text || text == f.ctx->controls.CheckBoxAut.Text)
      boxes.push_back(box);
  }
  ASSERT_EQ(boxes.size(), 2u);
  QWidget* serialLow = FieldLabelled(*f.window, "序列号低位：");
  QWidget* chipIn = FieldLabelled(*f.window, "芯片放入稳定时间(ms)：");
  ASSERT_TRUE(serialLow != nullptr && chipIn != nullptr);
  for (QCheckBox* box : boxes) box->click();
  const std::string project = f.dir.filePath("line.POV").toStdString();
  f.prompter.QueueFileAnswer({true, project, 1});
  f.MenuAction("Save to Project File")->trigger();
  for (QCheckBox* box : boxes) box->click();
  ASSERT_FALSE(serialLow->isEnabled() || chipIn->isEnabled());

  f.prompter.QueueFileAnswer({true, project, 1});
  f.MenuAction("Load From Project File")->trigger();
  for (QCheckBox* box : boxes) EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
  EXPECT_TRUE(serialLow->isEnabled());
  EXPECT_TRUE(chipIn->isEnabled());
}

}  // namespace
}  // namespace quorlin::ui

namespace quorlin::ui {
namespace {

TEST(MainWindow, ChipButtonAndLoadFileRunTheirCommands) {
  WindowFixture f;
  ASSERT_TRUE(f.WaitForStartup());
  f.prompter.QueueChipAnswer({true, 0, 0, std::string(ChipSeriesTable()[0].Chips[0])});
  const auto buttons = f.window->findChildren<QPushButton*>();
  auto chipButton =
      std::find_if(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->text() == "..."; });
  ASSERT_NE(chipButton, buttons.end());
  (*chipButton)->click();
  EXPECT_EQ(f.ctx->state.ChipChosen, 1);
  EXPECT_EQ(f.ctx->controls.MCUNameEdit.Text, std::string(ChipSeriesTable()[0].Chips[0]));

  const QString path = f.dir.filePath("app.txt");
  {
    std::ofstream file(path.toStdString(), std::ios::binary);
    file << "@F000\r\n01 02 03 04\r\nq\r\n";
  }
  f.prompter.QueueFileAnswer({true, path.toStdString(), 1});
  QAction* load = f.MenuAction("Load File-加载数据");
  ASSERT_NE(load, nullptr);
  load->trigger();
  EXPECT_EQ(f.ctx->state.ImageLoaded, 1);
  EXPECT_EQ(f.ctx->images.MainImage[0xF000], 0x01);
  const auto labels = f.window->statusBar()->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(labels[2]->text().toStdString(), f.ctx->controls.StatusPanels[2]);
  EXPECT_FALSE(f.ctx->controls.StatusPanels[2].empty());
}

}  // namespace
}  // namespace quorlin::ui

namespace quorlin::ui {
namespace {

TEST(MainWindow, LogConfigurationDialogKeepsCustomerModeWithoutAFileOpenAndWritesItsFileOnClose) {
  WindowFixture f;
  ASSERT_TRUE(f.WaitForStartup());
  bool stayedOpenWithoutName = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    const auto radios = dialog->findChildren<QRadioButton*>();
    auto customer = std::find_if(radios.begin(), radios.end(),
                                 [](QRadioButton* r) { return r->text() == "客户指定Log文件"; });
    ASSERT_NE(customer, radios.end());
    (*customer)->click();
    auto* name = dialog->findChild<QLineEdit*>("EditLogName");
    EXPECT_TRUE(name->isEnabled());
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);  // an empty name: OK must refuse
    auto* ok = dialog->findChild<QPushButton*>("LogCfgOK");
    ok->click();
    stayedOpenWithoutName = dialog->isVisible();
    QTest::keyClicks(name, "line.log");
    ok->click();
  });
  f.MenuAction("Config Log File-配置Log")->trigger();
  EXPECT_TRUE(stayedOpenWithoutName);
  ASSERT_FALSE(f.prompter.Boxes().empty());
  EXPECT_EQ(f.prompter.Boxes().back().Text, "请输入有效的Log文件名称！");
  std::ifstream file(f.dir.filePath("ZunLogX.cfg").toStdString(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Customer\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("SpcFile=line.log\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace quorlin::ui

namespace quorlin::ui {
namespace {

// Scrolling the option column with the wheel passes over lists and numbers
// without changing them; a clicked field takes the wheel as usual.
TEST(MainWindow, WheelOverAnUnfocusedOptionFieldScrollsInsteadOfChangingIt) {
  WindowFixture f;
  ASSERT_TRUE(f.WaitForStartup());
  QComboBox* speed = nullptr;
  for (QComboBox* combo : f.window->findChildren<QComboBox*>())
    if (combo->count() == 9) speed = combo;
  ASSERT_NE(speed, nullptr);
  const auto wheelDown = [](QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
  };
  f.window->Pages()->setCurrentIndex(0);
  wheelDown(speed);
  EXPECT_EQ(speed->currentIndex(), 0);
  EXPECT_EQ(f.ctx->controls.ComBoxSpdCLK.ItemIndex, 0);

  speed->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return speed->hasFocus(); }));
  wheelDown(speed);
  EXPECT_EQ(f.ctx->controls.ComBoxSpdCLK.ItemIndex, 1);
}

}  // namespace
}  // namespace quorlin::ui

namespace quorlin::ui {
namespace {

// A serial number address of eight hexadecimal digits, as a project restores
// it, is shown whole, and editing it keeps every digit.
TEST(MainWindow, TheSerialNumberAddressShowsAndKeepsAllItsDigits) {
  TestWindow<> f;
  ASSERT_TRUE(f.WaitForStartup());
  QLineEdit* address = nullptr;
  for (QLabel* label : f.window->findChildren<QLabel*>())
    if (label->text() == "序列号地址：") address = qobject_cast<QLineEdit*>(label->buddy());
  ASSERT_NE(address, nullptr);
  Edit& control = f.ctx->controls.AddrEdit;
  control.Enabled = true;
  control.Text = "0x0000FFE0";
  ASSERT_TRUE(f.WaitFor([&] { return address->text() == "0x0000FFE0"; })) << address->text().toStdString();
  QTest::keyClick(address, Qt::Key_End);
  QTest::keyClick(address, Qt::Key_Backspace);
  QTest::keyClicks(address, "4");
  EXPECT_EQ(control.Text, "0x0000FFE4");
}

}  // namespace
}  // namespace quorlin::ui
