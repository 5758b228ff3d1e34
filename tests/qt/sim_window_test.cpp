#include <gtest/gtest.h>

#include <QPlainTextEdit>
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

}  // namespace
}  // namespace quorlin::ui
