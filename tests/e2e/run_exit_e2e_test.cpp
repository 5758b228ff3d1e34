// What quorlin-cli run's exit code says, against quorlin-sim over
// pseudo-terminals: programmers missing from the count, refused operations, a
// production log that could not be written, a second station on a busy
// program folder, and the stop signals.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "cli_run.h"
#include "e2e_support.h"

namespace quorlin::e2e {
namespace {

const QString kChip = "MSP430F149x";

QString ObjectFile() {
  return QString(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex";
}

QStringList RunArguments(const QString& dir, const QStringList& tail) {
  return QStringList{"run", "--program-dir", dir, "--chip", kChip, "--file", ObjectFile(), "--json"} + tail;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

QStringList Journals(const QString& dir) {
  const QDir logs(QDir(dir).filePath("TIxLogS"));
  QStringList paths;
  for (const QString& name : logs.entryList({"*.log.running"}, QDir::Files)) paths << logs.filePath(name);
  return paths;
}

TEST(QuorlinCliRunExit, FewerProgrammersThanExpectedFailTheRun) {
  SimProcess sim(3, {"--fault", "C2=silent"});
  ASSERT_EQ(sim.Paths().size(), 3u);
  struct Case {
    QString expect;
    int exitCode;
  };
  for (const Case& c : {Case{"3", 1}, Case{"2", 0}}) {
    SCOPED_TRACE(c.expect.toStdString());
    const CliResult run =
        RunCli(RunArguments(sim.Dir(), {"--wait-ms", "1500", "--expect", c.expect, "erase"}));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_EQ(run.json["ExitCode"].toInt(), c.exitCode);
    EXPECT_EQ(run.err.contains("3 / 2"), c.exitCode == 1) << run.err.toStdString();
    const QJsonArray channels = run.json["Channels"].toArray();
    ASSERT_EQ(channels.size(), 3) << "every listed port is reported";
    for (int k = 0; k < 3; ++k) {
      const QJsonObject channel = channels[k].toObject();
      EXPECT_EQ(channel["Port"].toString().toStdString(), sim.Paths()[k]);
      EXPECT_EQ(channel["Outcome"].toString(), k == 1 ? "not-found" : "good") << k;
    }
  }
  EXPECT_EQ(RunCli(RunArguments(sim.Dir(), {"--expect", "11", "erase"})).exitCode, 2);
}

// An operation whose preconditions are not met fails the run even when the
// operations after it succeed, and the report names it with its reason.
TEST(QuorlinCliRunExit, ARefusedOperationFailsTheRun) {
  SimProcess sim(2);
  ASSERT_EQ(sim.Paths().size(), 2u);
  struct Case {
    QStringList arguments;
    const char* refusedOp;
  };
  const std::vector<Case> cases = {
      {RunArguments(sim.Dir(), {"firmware", "erase"}), "firmware"},  // no firmware file in the folder
      // No flash driver file for the MSPM0.
      {{"run", "--program-dir", sim.Dir(), "--chip", "MSPM0G3507xx", "--file",
        QString(QUORLIN_TEST_DATA_DIR) + "/objfiles/mspm0.txt", "--json", "erase"},
       "erase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusedOp);
    const CliResult run = RunCli(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QJsonArray refused = run.json["Refused"].toArray();
    ASSERT_EQ(refused.size(), 1) << run.out.toStdString();
    EXPECT_EQ(refused[0].toObject()["Op"].toString(), c.refusedOp);
    EXPECT_FALSE(refused[0].toObject()["Reason"].toString().isEmpty());
    EXPECT_TRUE(run.err.contains(QString(c.refusedOp) + ": ")) << run.err.toStdString();
  }
  const CliResult first = RunCli(RunArguments(sim.Dir(), {"firmware", "erase"}));
  for (const QJsonValue channel : first.json["Channels"].toArray())
    EXPECT_EQ(channel.toObject()["Outcome"].toString(), "good") << "the later operation still ran";
}

// A small tmpfs filled to its last byte; needs root.
class FullDisk {
 public:
  FullDisk() {
    if (::geteuid() != 0) {
      reason_ = "mounting a tmpfs needs root";
      return;
    }
    if (::mount("tmpfs", Path().toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0) {
      reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(Path().toLocal8Bit().constData(), MNT_DETACH);
  }
  QString Path() const { return dir_.path(); }
  const std::string& SkipReason() const { return reason_; }
  void Fill() const {
    QFile filler(QDir(Path()).filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (::write(filler.handle(), block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
  }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  std::string reason_;
};

// A production log that could not be written fails the run and says so; the
// journal left for the next start-up is never an empty file.
TEST(QuorlinCliRunExit, AProductionLogThatCannotBeWrittenFailsTheRun) {
  FullDisk disk;
  if (!disk.SkipReason().empty()) GTEST_SKIP() << disk.SkipReason();
  SimProcess sim(1);
  ASSERT_EQ(sim.Paths().size(), 1u);
  // The customer log on the full disk, the program folder elsewhere.
  WriteFile(QDir(sim.Dir()).filePath("ZunLogX.cfg"),
            "[ConfigLog]\r\nEnLog\r\nCustomer\r\nCusDef0\r\nSpcFile=" + disk.Path().toUtf8() +
                "/line.log\r\n[EndCfg]\r\n");
  // The program folder itself on the full disk.
  const QString station = QDir(disk.Path()).filePath("station");
  ASSERT_TRUE(QDir().mkpath(station));
  QFile::copy(QDir(sim.Dir()).filePath("ConfigFxz.ini"), QDir(station).filePath("ConfigFxz.ini"));
  disk.Fill();

  for (const QString& dir : {sim.Dir(), station}) {
    SCOPED_TRACE(dir.toStdString());
    const CliResult run = RunCli(RunArguments(dir, {"erase"}));
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.json["ExitCode"].toInt(), 1);
    EXPECT_FALSE(run.json["LogWritten"].toBool());
    EXPECT_TRUE(run.err.contains("the production log could not be written")) << run.err.toStdString();
    EXPECT_EQ(run.json["Channels"].toArray()[0].toObject()["Outcome"].toString(), "good");
    for (const QString& journal : Journals(dir))
      EXPECT_GT(QFileInfo(journal).size(), 0) << journal.toStdString();
  }
  const QStringList kept = Journals(sim.Dir());
  ASSERT_EQ(kept.size(), 1);
  const QByteArray journal = ReadAll(kept[0]);
  EXPECT_TRUE(journal.contains("C1: ")) << journal.toStdString();
  EXPECT_TRUE(journal.contains("Write Log File error!")) << journal.toStdString();
}

// While a run holds its program folder, a second one there exits 2 naming it
// and touches nothing; a stop signal then ends the first as a normal end does.
TEST(QuorlinCliRunExit, ASecondRunOnABusyFolderTouchesNothingAndSignalsEndTheFirstCleanly) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Slowed replies keep the first run busy until it is signalled.
    SimProcess sim(1, {"--slow", "all=3000"});
    ASSERT_EQ(sim.Paths().size(), 1u);
    const QString resultFile = QDir(sim.Dir()).filePath("ResDW.Txt");
    const QString portLock =
        "/run/lock/LCK.." + QString::fromStdString(sim.Paths()[0]).mid(5).replace('/', '_');
    QProcess first;
    first.start(QUORLIN_CLI_PATH, RunArguments(sim.Dir(), {"--wait-ms", "10000", "blank"}));
    ASSERT_TRUE(first.waitForStarted());
    QString journal;
    QByteArray before;
    ASSERT_TRUE(WaitFor(
        [&] {
          const QStringList journals = Journals(sim.Dir());
          if (journals.size() != 1) return false;
          journal = journals[0];
          before = ReadAll(journal);
          return before.contains("Found Device");
        },
        15000))
        << before.toStdString();
    WriteFile(resultFile, "Download Success\r\n");

    const CliResult second = RunCli(RunArguments(sim.Dir(), {"erase"}));
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_TRUE(second.err.contains(QString::number(first.processId()))) << second.err.toStdString();
    EXPECT_EQ(Journals(sim.Dir()), QStringList{journal});
    EXPECT_TRUE(ReadAll(journal).startsWith(before));
    EXPECT_EQ(ReadAll(resultFile), "Download Success\r\n");

    ASSERT_EQ(first.state(), QProcess::Running) << "the run ended before the signal";
    ::kill(static_cast<pid_t>(first.processId()), signal);
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 1);
    const QString err = QString::fromUtf8(first.readAllStandardError());
    EXPECT_TRUE(err.contains(QString("stopped by signal %1").arg(signal))) << err.toStdString();
    EXPECT_TRUE(Journals(sim.Dir()).isEmpty()) << "the log was finished";
    EXPECT_FALSE(QFile::exists(portLock)) << portLock.toStdString();
  }
}

}  // namespace
}  // namespace quorlin::e2e
