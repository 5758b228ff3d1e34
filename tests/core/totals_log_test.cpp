/*
 * Checks the running totals line and its periodic save of the whole message panel to a log file
 * named from the clock's time. TotalsLogTest points the program directory at a per-test scratch
 * folder. AddResults raises the OK count and calls AddTotalsLine once per result, which is how
 * these tests reach a save. LogFileCount counts saved logs by their file-name prefix.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "log/totals_log.h"
#include "test_context.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::TestContext;

class TotalsLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quorlin-totals-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    t.ctx.state.ProgramDir = dir.string() + "/";
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // One totals line per result, with TotalOk raised first, so the line reports the running count.
  void AddResults(int count) {
    for (int i = 0; i < count; ++i) {
      t.ctx.state.TotalOk += 1;
      AddTotalsLine(t.ctx);
    }
  }
  int LogFileCount() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
      n += entry.path().filename().string().starts_with("ZunSTX_");
    return n;
  }
  fs::path dir;
  TestContext t;
};

TEST_F(TotalsLogTest, EveryTwoThousandthLineSavesTheWholePanel) {
  t.ctx.panel.Append("> C1: 编程成功");
  t.ctx.state.TotalNg = 3;
  AddResults(1999);
  // 1999 lines do not yet reach the threshold, so no file exists.
  EXPECT_EQ(t.ctx.panel.Lines().back(), ">---------- Total OK Number is : 1999, NG is 3 ----------");
  EXPECT_EQ(LogFileCount(), 0);

  AddResults(1);
  // Reaching the 2000th line writes the file and restarts the line count at zero.
  EXPECT_EQ(t.ctx.state.TotalLines, 0u);
  ASSERT_EQ(LogFileCount(), 1);
  const std::string first = Slurp(dir / "ZunSTX_2026_01_02_14_03_22.log");
  EXPECT_TRUE(
      first.starts_with("> C1: 编程成功\r\n>---------- Total OK Number is : 1, NG is 3 ----------\r\n"));
  EXPECT_TRUE(first.ends_with(">---------- Total OK Number is : 2000, NG is 3 ----------\r\n"));
  // The seeded line plus 2000 totals lines. The save copies the panel without clearing it.
  EXPECT_EQ(t.ctx.panel.Lines().size(), 2001u);  // the panel is kept
  std::string expected;
  for (const std::string& line : t.ctx.panel.Lines()) expected += line + "\r\n";
  EXPECT_EQ(first, expected);

  // A new time gives the second file a different name, so the first file is not overwritten.
  t.clock.Set({2026, 1, 2, 15, 0, 5});
  AddResults(2000);
  EXPECT_EQ(LogFileCount(), 2);
  const std::string second = Slurp(dir / "ZunSTX_2026_01_02_15_00_05.log");
  // The panel was kept, so the second save repeats all of the first file's content before the new
  // lines.
  EXPECT_TRUE(second.starts_with(expected));
  EXPECT_TRUE(second.ends_with(">---------- Total OK Number is : 4000, NG is 3 ----------\r\n"));
  EXPECT_TRUE(t.prompter.Boxes().empty());
}

TEST_F(TotalsLogTest, WriteFailureIsShownOnceUntilAWriteSucceeds) {
  std::ofstream(dir / "file") << "x";
  // Each open fails, so 4000 results give two failed saves, yet only one box appears.
  t.ctx.state.ProgramDir = (dir / "file").string() + "/";  // a folder under a plain file: every open fails
  AddResults(4000);
  ASSERT_EQ(t.prompter.Boxes().size(), 1u);
  const std::string& text = t.prompter.Boxes()[0].Text;
  EXPECT_TRUE(text.starts_with("Write Log File error! Cannot create file " + t.ctx.state.ProgramDir +
                               "ZunSTX_2026_01_02_14_03_22.log: "))
      << text;
  EXPECT_EQ(t.prompter.Boxes()[0].Kind, BoxKind::Error);
  const auto& lines = t.ctx.panel.Lines();
  // The same error text also goes to the panel once, with the clock's time stamp.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "> 14:03:22 " + text), 1);

  t.ctx.state.ProgramDir = dir.string() + "/";
  AddResults(2000);
  EXPECT_EQ(LogFileCount(), 1);
  t.ctx.state.ProgramDir = (dir / "file").string() + "/";
  AddResults(2000);
  EXPECT_EQ(t.prompter.Boxes().size(), 2u);  // a new failure after a good write is shown again
}

}  // namespace
}  // namespace quorlin
