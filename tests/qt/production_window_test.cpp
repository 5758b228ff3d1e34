// The real quorlin program in production mode on quorlin-sim programmers over
// pseudo-terminals: it downloads a project with no operator and closes by
// itself; killed in the middle of a run it loses no line of its run log.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "e2e/e2e_support.h"

namespace quorlin {
namespace {

constexpr int kStartMs = 15000;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// quorlin-cli with arguments; true when it exited 0.
bool Cli(const QStringList& arguments) {
  QProcess cli;
  cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  cli.setStandardOutputFile(QProcess::nullDevice());
  cli.start(QUORLIN_CLI_PATH, arguments);
  return cli.waitForFinished(10000) && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
}

// A program folder beside the simulator's connection file: a firmware file
// (its absence would stop start-up at a box) and a project of an MSP430F5529.
QString PrepareStation(const QString& dir) {
  const QString firmware = QDir(dir).filePath("fw.bin");
  WriteFile(firmware, QByteArray(256, '\x3C'));
  EXPECT_TRUE(Cli({"make-firmware", "--out", QDir(dir).filePath("QuorlinX.FWR"), "--image", firmware, "--end",
                   "0x1FFF"}));
  const QString object = QDir(dir).filePath("app.txt");
  WriteFile(object, "@4400\r\n31 40 00 44 B2 40 80 5A 5C 01 FF 3F\r\n@FFFE\r\n00 44\r\nq\r\n");
  const QString project = QDir(dir).filePath("line.POV");
  EXPECT_TRUE(Cli({"save-project", "--chip", "MSP430F5529", "--file", object, "--out", project}));
  return project;
}

void StartWindow(QProcess& window, const QStringList& arguments,
                 QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  window.setProcessEnvironment(environment);
  window.setProcessChannelMode(channels);
  window.start(QUORLIN_WINDOW_PATH, arguments);
  ASSERT_TRUE(window.waitForStarted(kStartMs));
}

QStringList RunLogs(const QString& dir, const QString& pattern) {
  QStringList paths;
  const QDir logs(QDir(dir).filePath("TIxLogS"));
  for (const QString& name : logs.entryList({pattern}, QDir::Files)) paths << logs.filePath(name);
  return paths;
}

TEST(ProductionWindow, DownloadsTheProjectToEveryProgrammerAndClosesByItself) {
  e2e::SimProcess sim(3);
  ASSERT_EQ(sim.Paths().size(), 3u);
  const QString project = PrepareStation(sim.Dir());
  QProcess window;
  StartWindow(window, {"--program-dir", sim.Dir(), "--project", project, "--download", "--exit-when-done"});
  ASSERT_TRUE(window.waitForFinished(20000)) << "the window did not close by itself";
  EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(window.exitCode(), 0);
  EXPECT_EQ(ReadAll(QDir(sim.Dir()).filePath("ResDW.Txt")), "Download Success\r\n");

  // The run log of the closed window holds the whole run; no journal is left.
  const QStringList logs = RunLogs(sim.Dir(), "*.log");
  ASSERT_EQ(logs.size(), 1);
  const QString log = QString::fromUtf8(ReadAll(logs[0]));
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(log.contains(QString("C%1: Download Success!").arg(k))) << k;
  EXPECT_TRUE(RunLogs(sim.Dir(), "*.running").isEmpty());
}

// A run without an operator always ends by itself, and no box waits for a
// click (under the offscreen platform one would wait forever): a failing
// programmer ends it with 1 and the failed verdict, a missing project with 2.
TEST(ProductionWindow, AFailedDownloadOrAMissingProjectEndsTheRunWithoutAClick) {
  struct Case {
    const char* name;
    QStringList simOptions;
    bool missingProject;
    int status;
    QByteArray result;  // the result file; empty: none
    const char* said;   // on stderr
  };
  const std::vector<Case> cases = {
      {"a failing programmer", {"--fail", "C2=download:0x45"}, false, 1, "Download Failed!\r\n", ""},
      {"a missing project", {}, true, 2, "", "gone.POV is not found!"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    e2e::SimProcess sim(2, test.simOptions);
    ASSERT_EQ(sim.Paths().size(), 2u);
    QString project = PrepareStation(sim.Dir());
    if (test.missingProject) project = QDir(sim.Dir()).filePath("gone.POV");
    QProcess window;
    StartWindow(window, {"--program-dir", sim.Dir(), "--project", project, "--download", "--exit-when-done"},
                QProcess::ForwardedOutputChannel);
    ASSERT_TRUE(window.waitForFinished(20000)) << "the window did not end by itself";
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), test.status);
    EXPECT_EQ(ReadAll(QDir(sim.Dir()).filePath("ResDW.Txt")), test.result);
    EXPECT_TRUE(window.readAllStandardError().contains(test.said));
    EXPECT_TRUE(RunLogs(sim.Dir(), "*.running").isEmpty());
  }
}

// SIGTERM, SIGINT and SIGHUP end the window as its close does: its run log
// gets its final name.
TEST(ProductionWindow, AStopSignalClosesTheWindowAsItsCloseDoes) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    e2e::SimProcess sim(1);
    ASSERT_EQ(sim.Paths().size(), 1u);
    const QString project = PrepareStation(sim.Dir());
    QProcess window;
    StartWindow(window, {"--program-dir", sim.Dir(), "--project", project, "--download"});
    ASSERT_TRUE(e2e::WaitFor(
        [&] {
          const QStringList journals = RunLogs(sim.Dir(), "*.log.running");
          return journals.size() == 1 && ReadAll(journals[0]).contains("C1: Download Success!");
        },
        kStartMs));
    ::kill(static_cast<pid_t>(window.processId()), signal);
    ASSERT_TRUE(window.waitForFinished(5000));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(RunLogs(sim.Dir(), "*.running").isEmpty());
    const QStringList logs = RunLogs(sim.Dir(), "*.log");
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(ReadAll(logs[0]).contains("C1: Download Success!"));
  }
}

TEST(ProductionWindow, BadUseOfTheOptionsExitsWithTwo) {
  const std::vector<QStringList> cases = {
      {"--download"},
      {"--project"},
      {"--project", "a.POV", "--exit-when-done"},
  };
  QTemporaryDir dir;
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    QProcess window;
    StartWindow(window, QStringList{"--program-dir", dir.path()} + arguments,
                QProcess::ForwardedOutputChannel);
    ASSERT_TRUE(window.waitForFinished(kStartMs));
    EXPECT_EQ(window.exitCode(), 2);
    EXPECT_TRUE(window.readAllStandardError().contains("quorlin: --")) << "a message names the option";
  }
}

// A second window on a program folder in use exits 2 naming the first and
// touches nothing of it: not its live journal, not the result file. The
// headless tools that do not run a station still work in the folder.
TEST(ProductionWindow, ASecondWindowOnABusyFolderExitsWithTwoAndTouchesNothing) {
  e2e::SimProcess sim(2, {"--wire-rate", "--slow", "all=100"});
  ASSERT_EQ(sim.Paths().size(), 2u);
  const QString project = PrepareStation(sim.Dir());
  QProcess window;
  StartWindow(window, {"--program-dir", sim.Dir(), "--project", project, "--download"});
  QString journal;
  QByteArray before;
  ASSERT_TRUE(e2e::WaitFor(
      [&] {
        const QStringList journals = RunLogs(sim.Dir(), "*.log.running");
        if (journals.size() != 1) return false;
        journal = journals[0];
        before = ReadAll(journal);
        return before.contains("C2: Found Device");
      },
      kStartMs))
      << before.toStdString();
  const QString resultFile = QDir(sim.Dir()).filePath("ResDW.Txt");
  WriteFile(resultFile, "Download Success\r\n");

  QProcess second;
  StartWindow(second, {"--program-dir", sim.Dir(), "--project", project, "--download"},
              QProcess::ForwardedOutputChannel);
  ASSERT_TRUE(second.waitForFinished(kStartMs));
  EXPECT_EQ(second.exitCode(), 2);
  const QByteArray said = second.readAllStandardError();
  EXPECT_TRUE(said.contains(QByteArray::number(window.processId()))) << said.toStdString();
  EXPECT_EQ(RunLogs(sim.Dir(), "*.log.running"), QStringList{journal});
  EXPECT_TRUE(ReadAll(journal).startsWith(before));
  EXPECT_EQ(ReadAll(resultFile), "Download Success\r\n");
  EXPECT_TRUE(Cli({"make-driver", "--out", QDir(sim.Dir()).filePath("spare.QDR")}));
  window.terminate();
  if (!window.waitForFinished(5000)) window.kill();
}

// kill -9 of the window while ten programmers download: every line written
// so far is on disk in the journal, and the next start gives it its name.
TEST(ProductionWindow, AKilledRunLosesNoLogLineAndTheNextStartRecoversIt) {
  // Paced and slowed replies keep the 128 KB download going for a few seconds.
  e2e::SimProcess sim(10, {"--wire-rate", "--slow", "all=100"});
  ASSERT_EQ(sim.Paths().size(), 10u);
  const QString project = PrepareStation(sim.Dir());
  QProcess window;
  StartWindow(window, {"--program-dir", sim.Dir(), "--project", project, "--download"});

  QString journal;
  QByteArray before;
  const bool running = e2e::WaitFor(
      [&] {
        const QStringList journals = RunLogs(sim.Dir(), "*.log.running");
        if (journals.size() != 1) return false;
        journal = journals[0];
        before = ReadAll(journal);
        return before.contains("C10: 开始下载芯片数据......");
      },
      kStartMs);
  ASSERT_TRUE(running) << before.toStdString();
  ASSERT_FALSE(before.contains("Download Success!")) << "the run ended before the kill";
  window.kill();
  ASSERT_TRUE(window.waitForFinished(5000));
  ASSERT_EQ(window.exitStatus(), QProcess::CrashExit);

  const QByteArray after = ReadAll(journal);
  EXPECT_TRUE(after.startsWith(before));
  EXPECT_TRUE(after.endsWith("\r\n"));
  EXPECT_EQ(after.count("\n"), after.count("\r\n")) << "every line ends in CR LF";
  for (const char* line :
       {"Hello Quorlin User!------", "查找设备10............", "C1: Found Device : Quorlin V1.0!",
        "Project File Open Success!", "C1: 开始下载芯片数据......", "C10: 开始下载芯片数据......"})
    EXPECT_TRUE(after.contains(line)) << line;

  // The next start on the same folder gives the journal its final name and says so.
  QProcess next;
  StartWindow(next, {"--program-dir", sim.Dir(), "--english"});
  QString recovered = journal;
  recovered.chop(QString(".running").size());
  const QByteArray said = "Log file of a run that ended abnormally recovered: " + recovered.toUtf8();
  QString nextJournal;
  const bool told = e2e::WaitFor(
      [&] {
        for (const QString& path : RunLogs(sim.Dir(), "*.log.running"))
          if (ReadAll(path).contains(said)) nextJournal = path;
        return !nextJournal.isEmpty();
      },
      kStartMs);
  // Killed only once its search holds every port: a kill while it takes a
  // port's lock would leave a half-written lock file that refuses that port
  // to the next program for a while.
  EXPECT_TRUE(e2e::WaitFor([&] { return ReadAll(nextJournal).contains("C10: Found Device"); }, kStartMs));
  next.kill();
  next.waitForFinished(5000);
  EXPECT_TRUE(told);
  EXPECT_EQ(ReadAll(recovered), after);
  // The one journal left is the next run's own (it may have the same name
  // when both runs started within one second).
  EXPECT_EQ(RunLogs(sim.Dir(), "*.log.running"), QStringList{nextJournal});
}

}  // namespace
}  // namespace quorlin
