#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>

#include "sim_window.h"

namespace quorlin::ui {
namespace {

// Lines of the message panel that channel k (from 0) posted.
std::vector<std::string> ChannelLines(const Context& ctx, int k) {
  const std::string prefix = "C" + std::to_string(k + 1) + ": ";
  std::vector<std::string> lines;
  for (const std::string& line : ctx.panel.Lines()) {
    const size_t at = line.find(prefix);
    if (at != std::string::npos) lines.push_back(line.substr(at + prefix.size()));
  }
  return lines;
}

TEST(SimWindow, AutomaticProgrammingOnFourProgrammersEndsWithFourBlueGauges) {
  SimWindow w;
  ASSERT_TRUE(w.WaitForProgrammers()) << w.Connected() << " programmers found; the panel:\n" << w.PanelText();
  w.Choose("MSP430F5529");
  QTemporaryDir files;
  const std::string path = files.filePath("app.txt").toStdString();
  std::ofstream(path, std::ios::binary) << "@4400\r\n31 40 00 44 B2 40 80 5A 5C 01 FF 3F\r\n"
                                        << "@FFFE\r\n00 44\r\nq\r\n";
  w.Load(path);
  ASSERT_TRUE(w.AutoProgram());

  const std::vector<QProgressBar*> gauges = w.ShownGauges();
  ASSERT_EQ(gauges.size(), static_cast<size_t>(SimWindow::kProgrammers));
  for (QProgressBar* gauge : gauges) {
    // The window shows the record on its next timer tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gauge->value() == gauge->maximum(); }, 2000))
        << gauge->value() << " of " << gauge->maximum();
    EXPECT_EQ(gauge->palette().color(QPalette::Highlight), GaugeBarColour(GaugeColour::Blue));
  }
  for (int k = 0; k < SimWindow::kProgrammers; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(w.ctx->controls.Gauges[k].Colour, GaugeColour::Blue);
    const std::vector<std::string> lines = ChannelLines(*w.ctx, k);
    // The run's lines follow the search's, in the order of its steps.
    const auto erase = std::find(lines.begin(), lines.end(), "执行芯片擦除......");
    const auto verified = std::find(erase, lines.end(), "Main Flash Verification Success!");
    EXPECT_NE(verified, lines.end());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Programming Success!");
  }
  // The panel the operator sees holds the same lines.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return w.window->MessagePanelWidget()->toPlainText().contains("C4: Programming Success!"); },
      2000));
}

// The operator at the station: the chip chosen with a click on "...", a box
// ticked with the mouse, then Space pressed on whatever has the focus. The
// key programs every programmer, and each gauge names its socket and port and
// says how its run ended.
TEST(SimWindow, SpaceAfterClickingTheChipButtonAndABoxProgramsEveryProgrammer) {
  SimWindow w;
  ASSERT_TRUE(w.WaitForProgrammers()) << w.PanelText();
  w.window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
  const auto position = FindChip("MSP430F5529");
  ASSERT_TRUE(position);
  w.prompter.QueueChipAnswer({true, position->Series, position->Chip, "MSP430F5529"});
  auto* chipButton = w.window->findChild<QPushButton*>("DevButton");
  QTest::mouseClick(chipButton, Qt::LeftButton);
  ASSERT_EQ(w.ctx->state.ChipChosen, 1);
  QTemporaryDir files;
  const std::string path = files.filePath("app.txt").toStdString();
  std::ofstream(path, std::ios::binary) << "@4400\r\n31 40 00 44\r\nq\r\n";
  w.Load(path);
  QCheckBox* powerOff = nullptr;
  for (QCheckBox* box : w.window->findChildren<QCheckBox*>())
    if (box->text().toStdString() == w.ctx->controls.CheckBoxShutPW.Text) powerOff = box;
  ASSERT_NE(powerOff, nullptr);
  w.window->findChildren<QTabWidget*>()[1]->setCurrentIndex(static_cast<int>(OptionPage::TabSheetDET));
  QTest::mouseClick(powerOff, Qt::LeftButton);
  const bool ticked = powerOff->isChecked();

  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
  EXPECT_EQ(w.prompter.ChipDialogsShown(), 1) << "Space reopened the chip dialog";
  EXPECT_EQ(powerOff->isChecked(), ticked) << "Space toggled the box";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int k = 0; k < SimWindow::kProgrammers; ++k)
          if (w.ctx->controls.Gauges[k].Outcome != GaugeOutcome::Good) return false;
        return true;
      },
      20000))
      << w.PanelText();
  QTest::qWait(150);  // the next render
  const auto slotLabels = w.window->findChildren<QLabel*>("GaugeSlot");
  const auto outcomes = w.window->findChildren<QLabel*>("GaugeOutcome");
  ASSERT_EQ(static_cast<size_t>(slotLabels.size()), kChannelSlots);
  for (int k = 0; k < SimWindow::kProgrammers; ++k) {
    SCOPED_TRACE(k);
    const QString port = QString::fromStdString(w.ctx->channels[k].Port->Name());
    EXPECT_EQ(slotLabels[k]->text(), QString("C%1  %2").arg(k + 1).arg(port));
    EXPECT_EQ(outcomes[k]->text(), "良好");
    EXPECT_TRUE(outcomes[k]->isVisible());
  }
}

}  // namespace
}  // namespace quorlin::ui
