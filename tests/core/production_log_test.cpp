// The log configuration, its dialog's rules, the run and customer logs at
// close and the journal that survives a crash.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/log_config.h"
#include "app/production_log.h"
#include "app/startup.h"
#include "log/run_log.h"
#include "test_context.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;
using testing::TestContext;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Ends each line with CR LF, so {"a", "b"} gives "a\r\nb\r\n", the form the log files are compared
// against.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Each test gets a folder named by process id and test name, and ProgramDir points at it, so the
// configuration, the logs and TIxLogS all land there.
class ProductionLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quorlin-log-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    t.ctx.state.ProgramDir = dir.string() + "/";
  }
  void TearDown() override { fs::remove_all(dir); }
  void WriteConfig(const std::string& text) const {
    // Binary mode keeps the given line endings exactly as written.
    std::ofstream(dir / "ZunLogX.cfg", std::ios::binary) << text;
  }
  void AddLines(Context& ctx, int count) {
    // The counter makes each added panel line different.
    for (int i = 0; i < count; ++i) AddInfoLine(ctx.panel, ctx.clock, "C1: 编程成功 " + std::to_string(i));
  }
  std::vector<fs::path> RunLogs() const {
    std::vector<fs::path> logs;
    std::error_code error;
    // The error_code form gives an empty list when TIxLogS does not exist, where the other form
    // would throw.
    for (const auto& e : fs::directory_iterator(dir / "TIxLogS", error)) logs.push_back(e.path());
    return logs;
  }
  fs::path dir;
  TestContext t;
};

TEST_F(ProductionLogTest, ConfigurationFileCases) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    bool logOn;
    int creation;
    int mode;
    const char* logName;
  };
  // A missing file and a file whose first line is not [ConfigLog] give the defaults. DnLog turns
  // the log off, Customer with CusDef2 gives creation 1 and mode 2, and lines after [EndCfg] are
  // ignored. LF endings are read, a later System overrides an earlier Customer while CusDef1 still
  // sets mode 1, and an empty SpcFile gives an empty name. Lowercase keys are not recognised.
  const Case cases[] = {
      {"missing", nullptr, true, 0, 0, "ZunTIx.log"},
      {"foreign first line", "EnLog\r\nDnLog\r\nCustomer\r\n", true, 0, 0, "ZunTIx.log"},
      {"customer append",
       "[ConfigLog]\r\nDnLog\r\nCustomer\r\nCusDef2\r\nSpcFile=/x/产线.log\r\n[EndCfg]\r\n", false, 1, 2,
       "/x/产线.log"},
      {"after the end line", "[ConfigLog]\r\nSystem\r\n[EndCfg]\r\nCustomer\r\nDnLog\r\n", true, 0, 0,
       "ZunTIx.log"},
      {"later lines win, LF ends", "[ConfigLog]\nCustomer\nCusDef1\nSystem\nSpcFile=\n", true, 0, 1, ""},
      {"case counts", "[ConfigLog]\r\ndnlog\r\ncustomer\r\n[EndCfg]\r\n", true, 0, 0, "ZunTIx.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh context for each case that shares only ProgramDir, so values loaded in one case
    // cannot carry into the next.
    TestContext fresh;
    fresh.ctx.state.ProgramDir = t.ctx.state.ProgramDir;
    // Removed first, so the missing-file case finds no file from an earlier case.
    fs::remove(dir / "ZunLogX.cfg");
    if (c.file) WriteConfig(c.file);
    LoadLogConfig(fresh.ctx.controls.LogCfg, fresh.ctx.state);
    const LogCfgForm& f = fresh.ctx.controls.LogCfg;
    EXPECT_EQ(f.CheckBoxLog.Checked, c.logOn);
    EXPECT_EQ(f.RadioGrpCreat.ItemIndex, c.creation);
    EXPECT_EQ(f.RadioGrpMod.ItemIndex, c.mode);
    EXPECT_EQ(f.EditLogName.Text, c.logName);
  }
}

TEST_F(ProductionLogTest, DialogKeepsTheConfigurationInForceAndSavesIt) {
  LogCfgForm& f = t.ctx.controls.LogCfg;
  LogCfgFormShow(t.ctx);
  EXPECT_FALSE(f.RadioGrpMod.Enabled);
  f.RadioGrpCreat.ItemIndex = kLogCreateCustomer;
  RadioGrpCreatClick(t.ctx);
  EXPECT_TRUE(f.RadioGrpMod.Enabled && f.EditLogName.Enabled && f.SpeedButtonOP.Enabled);
  f.RadioGrpMod.ItemIndex = kLogModeAppend;
  f.EditLogName.Text = "";
  // An empty log name is refused with a prompt, and the dialog stays open.
  EXPECT_FALSE(LogCfgOKClick(t.ctx));
  EXPECT_EQ(t.prompter.Boxes().back().Text, "请输入有效的Log文件名称！");
  // The queued answer is used by the browse click and puts the chosen path into the name field, so
  // the next OK passes.
  t.prompter.QueueFileAnswer({true, "/data/line3.log", 1});
  SpeedButtonOPClick(t.ctx);
  EXPECT_EQ(t.prompter.FileDialogs().back().Filter, "All Log Files(*.Log,*.Txt)|*.log;*.Txt");
  EXPECT_TRUE(LogCfgOKClick(t.ctx));
  LogCfgFormClose(t.ctx);
  // Append mode is saved as CusDef2, the line the loader reads as mode 2, and the chosen path as
  // SpcFile.
  EXPECT_EQ(Slurp(dir / "ZunLogX.cfg"),
            "[ConfigLog]\r\nEnLog\r\nCustomer\r\nCusDef2\r\nSpcFile=/data/line3.log\r\n[EndCfg]\r\n");

  // The next run starts in append mode with the same file, and opening the
  // dialog and closing it untouched changes nothing.
  TestContext next;
  next.ctx.state.ProgramDir = t.ctx.state.ProgramDir;
  LoadLogConfig(next.ctx.controls.LogCfg, next.ctx.state);
  LogCfgFormShow(next.ctx);
  EXPECT_EQ(next.ctx.controls.LogCfg.RadioGrpCreat.ItemIndex, kLogCreateCustomer);
  EXPECT_EQ(next.ctx.controls.LogCfg.RadioGrpMod.ItemIndex, kLogModeAppend);
  LogCfgFormClose(next.ctx);
  // A second context loads the saved file, and closing its dialog untouched writes the same text
  // that t's controls give.
  EXPECT_EQ(Slurp(dir / "ZunLogX.cfg"), LogConfigText(t.ctx.controls));

  f.CheckBoxLog.Checked = false;
  // Unchecking the log disables the creation group, the mode group and the name field together.
  CheckBoxLogClick(t.ctx);
  EXPECT_FALSE(f.RadioGrpCreat.Enabled || f.RadioGrpMod.Enabled || f.EditLogName.Enabled);
  f.CheckBoxLog.Checked = true;
  f.RadioGrpCreat.ItemIndex = kLogCreateSystem;
  RadioGrpCreatClick(t.ctx);
  // Switching creation to System puts the mode back to New.
  EXPECT_EQ(f.RadioGrpMod.ItemIndex, kLogModeNew);
  LogCfgFormClose(t.ctx);
  // The System form saves no CusDef or SpcFile line.
  EXPECT_EQ(Slurp(dir / "ZunLogX.cfg"), "[ConfigLog]\r\nEnLog\r\nSystem\r\n[EndCfg]\r\n");
}

TEST_F(ProductionLogTest, RunLogAtCloseInEachMode) {
  // Automatic mode: 6 lines write nothing, 7 write the panel.
  AddLines(t.ctx, 6);
  WriteRunLog(t.ctx);
  EXPECT_TRUE(RunLogs().empty());
  AddLines(t.ctx, 1);
  WriteRunLog(t.ctx);
  ASSERT_EQ(RunLogs().size(), 1u);
  // The file name comes from the fixed clock's time, and the file holds the panel lines in CR LF
  // form.
  EXPECT_EQ(RunLogs()[0].filename(), "TIx_2026_01_02_14_03_22.log");
  EXPECT_EQ(Slurp(RunLogs()[0]), CrLf(t.ctx.panel.Lines()));

  LogCfgForm& f = t.ctx.controls.LogCfg;
  f.RadioGrpCreat.ItemIndex = kLogCreateCustomer;
  f.EditLogName.Text = "line.log";  // relative: in the program folder
  f.RadioGrpMod.ItemIndex = kLogModeAppend;
  WriteRunLog(t.ctx);
  WriteRunLog(t.ctx);
  const std::string panel = CrLf(t.ctx.panel.Lines());
  // Two append writes: the header line is written only when the file is created, and each write
  // appends the whole panel.
  EXPECT_EQ(Slurp(dir / "line.log"), "Orvane Log File!\r\n" + panel + panel);
  f.RadioGrpMod.ItemIndex = kLogModeOverwrite;
  WriteRunLog(t.ctx);
  // Overwrite replaces the whole file with the panel and writes no header line.
  EXPECT_EQ(Slurp(dir / "line.log"), panel);

  f.EditLogName.Text = "";  // no name: nothing
  f.CheckBoxLog.Checked = false;
  f.EditLogName.Text = "off.log";  // log off: nothing either
  WriteRunLog(t.ctx);
  EXPECT_FALSE(fs::exists(dir / "off.log"));
  // A log that is turned off writes no file and shows no message box.
  EXPECT_TRUE(t.prompter.Boxes().empty());
}

// The missing folder makes the write fail in New and in Append mode, but only one message box
// appears.
TEST_F(ProductionLogTest, CustomerLogWriteFailureIsReportedOnce) {
  LogCfgForm& f = t.ctx.controls.LogCfg;
  f.RadioGrpCreat.ItemIndex = kLogCreateCustomer;
  f.EditLogName.Text = (dir / "no" / "such" / "x.log").string();
  for (int mode : {kLogModeNew, kLogModeAppend}) {
    f.RadioGrpMod.ItemIndex = mode;
    WriteRunLog(t.ctx);
  }
  ASSERT_EQ(t.prompter.Boxes().size(), 1u);
  EXPECT_TRUE(t.prompter.Boxes()[0].Text.starts_with("Write Log File error! Cannot create file " +
                                                     f.EditLogName.Text))
      << t.prompter.Boxes()[0].Text;
  // The same message also goes on the panel behind the clock's time.
  EXPECT_EQ(t.ctx.panel.Lines().back(), "> 14:03:22 " + t.prompter.Boxes()[0].Text);
}

// The journal is named from the start time with .running added, and it matches the panel after
// every added line.
TEST_F(ProductionLogTest, JournalFollowsThePanelAndIsRenamedAtClose) {
  FormShow(t.ctx, dir.string(), {});
  Timer2Timer(t.ctx);  // the deferred step starts the journal
  const fs::path journal = dir / "TIxLogS" / "TIx_2026_01_02_14_03_22.log.running";
  ASSERT_TRUE(fs::exists(journal));
  AddLines(t.ctx, 3);
  EXPECT_EQ(Slurp(journal), CrLf(t.ctx.panel.Lines()));
  // After Clear the journal is rewritten to match the new panel, so the lines cleared from the
  // panel do not remain in it.
  t.ctx.panel.Clear();
  AddLines(t.ctx, 8);
  EXPECT_EQ(Slurp(journal), CrLf(t.ctx.panel.Lines()));

  // The clock moves forward, and at close the journal is renamed to the close time, not the start
  // time.
  t.clock.Set({2026, 1, 2, 18, 0, 0});
  FormClose(t.ctx);
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(Slurp(dir / "TIxLogS" / "TIx_2026_01_02_18_00_00.log"), CrLf(t.ctx.panel.Lines()));
}

// A customer log whose name is empty (a hand-edited configuration) keeps the
// run all the same: the journal becomes the run log and the panel says where.
TEST_F(ProductionLogTest, CustomerLogWithoutANameFallsBackToTheRunLog) {
  WriteConfig("[ConfigLog]\r\nEnLog\r\nCustomer\r\nCusDef1\r\nSpcFile=\r\n[EndCfg]\r\n");
  FormShow(t.ctx, dir.string(), {});
  // The close message checked below is the English one.
  t.ctx.state.LangEnglish = 1;
  Timer2Timer(t.ctx);
  ASSERT_EQ(t.ctx.controls.LogCfg.RadioGrpCreat.ItemIndex, kLogCreateCustomer);
  ASSERT_EQ(t.ctx.controls.LogCfg.EditLogName.Text, "");
  const fs::path journal = dir / "TIxLogS" / "TIx_2026_01_02_14_03_22.log.running";
  ASSERT_TRUE(fs::exists(journal));
  AddLines(t.ctx, 2);

  FormClose(t.ctx);
  EXPECT_FALSE(fs::exists(journal));
  const fs::path log = dir / "TIxLogS" / "TIx_2026_01_02_14_03_22.log";
  EXPECT_EQ(Slurp(log), CrLf(t.ctx.panel.Lines()));
  EXPECT_EQ(t.ctx.panel.Lines().back(),
            "> 14:03:22 The customer log file name is empty: the log is saved as " + log.string());
}

// A journal that recovery could not rename keeps its lines when a new run
// starts in the same second: the new journal takes a free name.
TEST_F(ProductionLogTest, NewJournalNeverOverwritesALeftOverOne) {
  // A leftover journal with exactly the name the new run would take.
  const fs::path leftOver = dir / "TIxLogS" / "TIx_2026_01_02_14_03_22.log.running";
  fs::create_directories(leftOver.parent_path());
  std::ofstream(leftOver, std::ios::binary) << "earlier run\r\n";
  LoadLogConfig(t.ctx.controls.LogCfg, t.ctx.state);
  // FollowLogConfig starts the journal straight after the configuration is loaded, without
  // FormShow.
  FollowLogConfig(t.ctx);
  AddLines(t.ctx, 2);
  EXPECT_EQ(Slurp(leftOver), "earlier run\r\n");
  // The new journal takes the _1 suffix in front of .log.running, and the leftover keeps its text.
  EXPECT_EQ(Slurp(dir / "TIxLogS" / "TIx_2026_01_02_14_03_22_1.log.running"), CrLf(t.ctx.panel.Lines()));
}

// A journal whose writer still runs is not taken by another start-up.
TEST_F(ProductionLogTest, RecoveryLeavesALiveRunsJournalAlone) {
  FormShow(t.ctx, dir.string(), {});
  Timer2Timer(t.ctx);
  const fs::path live = dir / "TIxLogS" / "TIx_2026_01_02_14_03_22.log.running";
  ASSERT_TRUE(fs::exists(live));
  AddLines(t.ctx, 2);

  TestContext other;
  // The second start-up uses a later clock, the case in which a journal would look left over.
  other.clock.Set({2026, 1, 3, 8, 0, 0});
  FormShow(other.ctx, dir.string(), {});
  Timer2Timer(other.ctx);
  EXPECT_EQ(Slurp(live), CrLf(t.ctx.panel.Lines()));
  // The live journal is neither renamed nor given a final log name.
  EXPECT_FALSE(fs::exists(dir / "TIxLogS" / "TIx_2026_01_02_14_03_22.log"));
  for (const std::string& line : other.ctx.panel.Lines())
    EXPECT_EQ(line.find("已恢复"), std::string::npos) << line;
  AddLines(t.ctx, 1);
  EXPECT_EQ(Slurp(live), CrLf(t.ctx.panel.Lines())) << "the live run keeps writing its journal";
  // Only the second context is closed; the first run's journal stays.
  FormClose(other.ctx);
}

// A log that cannot be written fails the close, and the journal kept for the
// next start-up holds every line, the failure included.
TEST_F(ProductionLogTest, CloseReportsALogThatCouldNotBeWritten) {
  FormShow(t.ctx, dir.string(), {});
  Timer2Timer(t.ctx);
  const fs::path journal = dir / "TIxLogS" / "TIx_2026_01_02_14_03_22.log.running";
  LogCfgForm& f = t.ctx.controls.LogCfg;
  f.RadioGrpCreat.ItemIndex = kLogCreateCustomer;
  f.EditLogName.Text = (dir / "no" / "such" / "x.log").string();
  AddLines(t.ctx, 3);
  // The unwritable customer path makes FormClose return false, and the journal stays with the
  // failure line in it.
  EXPECT_FALSE(FormClose(t.ctx));
  EXPECT_EQ(Slurp(journal), CrLf(t.ctx.panel.Lines()));
  EXPECT_NE(t.ctx.panel.Lines().back().find("Write Log File error!"), std::string::npos);

  // A new context in the same folder finds no configuration file saved by this test, so its close
  // succeeds.
  TestContext fine;
  FormShow(fine.ctx, dir.string(), {});
  Timer2Timer(fine.ctx);
  EXPECT_TRUE(FormClose(fine.ctx)) << "a log written, or not wanted, closes well";
}

// A run killed in the middle leaves every panel line on disk; the next start
// gives the journal its final name and says so.
TEST_F(ProductionLogTest, RunLogSurvivesKillNine) {
  // The pipe holds the parent until the child has written its 500 lines, so SIGKILL comes only
  // after the journal has them.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child never returns; it waits in pause until the kill, so no close step runs.
  if (child == 0) {
    TestContext run;
    FormShow(run.ctx, dir.string(), {});
    Timer2Timer(run.ctx);
    AddLines(run.ctx, 500);
    (void)!::write(ready[1], "r", 1);
    for (;;) ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Shows the child ended through the signal and not by exiting.
  ASSERT_TRUE(WIFSIGNALED(status));
  ::close(ready[0]);
  ::close(ready[1]);

  // A restart with a later clock finds the dead run's journal, gives it the final name from its
  // start time, and logs the recovery with the new time.
  t.clock.Set({2026, 1, 3, 8, 0, 0});
  FormShow(t.ctx, dir.string(), {});
  Timer2Timer(t.ctx);
  const fs::path recovered = dir / "TIxLogS" / "TIx_2026_01_02_14_03_22.log";
  const std::string text = Slurp(recovered);
  EXPECT_TRUE(text.ends_with("C1: 编程成功 499\r\n"));
  EXPECT_NE(text.find("> 14:03:22 Hello Quorlin User!------\r\n"), std::string::npos);
  const auto& lines = t.ctx.panel.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "> 08:00:00 已恢复异常结束的运行的Log文件：" + recovered.string()),
            lines.end());
  // Recovery is followed by this run's own journal, named from the new clock time.
  EXPECT_TRUE(fs::exists(dir / "TIxLogS" / "TIx_2026_01_03_08_00_00.log.running"));  // this run's own journal
}

}  // namespace
}  // namespace quorlin
