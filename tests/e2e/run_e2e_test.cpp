// quorlin-cli run against quorlin-sim over pseudo-terminals: automatic
// programming on several programmers at once, one of them failing.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_run.h"
#include "e2e_support.h"

namespace quorlin::e2e {
namespace {

// For each chip and file, three simulated programmers run auto while C2 is made to fail with code
// 0x34. The CLI must exit 1 and report all three channels, and every chip's dumped memory, the
// failed one's included, must equal the image that load wrote.
TEST(QuorlinCliRun, AutomaticProgrammingOnThreeProgrammersOneFailingAtVerify) {
  struct Case {
    const char* chip;
    const char* file;
    QStringList settings;
    uint32_t mainFirst;
    uint32_t mainLast;
    uint32_t infoFirst;  // 0: no information memory compared
    uint32_t infoLast;
  };
  const QString data = QString(QUORLIN_TEST_DATA_DIR) + "/objfiles/";
  const std::vector<Case> cases = {
      {"MSP430F149x", "msp430_f1.hex", {"--set", "ChkBoxEnPrtInfoEP=1"}, 0x1100, 0xFFFF, 0x1000, 0x10FF},
      {"MSP430F149x", "../elf/msp430_ti.out", {"--set", "ChkBoxEnPrtInfoEP=1"}, 0x1100, 0xFFFF, 0x1000, 0x10FF},
      {"MSPM0G3507xx",
       "mspm0.txt",
       {"--set", "CheckBoxFuse=0", "--set", "ChkBoxEnInfoEP=1"},
       0,
       0x1FFFF,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    QTemporaryDir dumps;
    // The simulator is given the chip, a folder for its memory dumps and C2's verify failure with
    // result 0x34.
    SimProcess sim(3, {"--chip", c.chip, "--dump-dir", dumps.path(), "--fail", "C2=verify:0x34"});
    ASSERT_EQ(sim.Paths().size(), 3u);
    QDir(sim.Dir()).mkpath("OrvaneDRVs");
    // The driver file goes into the program folder's OrvaneDRVs before the run; without a flash
    // driver file the MSPM0 erase is refused, as ARefusedOperationFailsTheRun shows.
    ASSERT_EQ(RunCli({"make-driver", "--out", sim.Dir() + "/OrvaneDRVs/MSPM0LXFDRV.QDR"}).exitCode, 0);
    const QString image = sim.Dir() + "/image.bin";
    // The flat image written by load is indexed by chip address, so it is the reference for the
    // dumps.
    ASSERT_EQ(RunCli({"load", "--chip", c.chip, "--image-out", image, data + c.file}).exitCode, 0);

    QStringList arguments = {"run",  "--program-dir", sim.Dir(),     "--chip",
                             c.chip, "--file",        data + c.file, "--json"};
    arguments << c.settings << "auto";
    const CliResult run = RunCli(arguments);
    // One failed channel makes the run exit 1; stderr is printed when it does not.
    ASSERT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.json["ExitCode"].toInt(), 1);
    const QJsonArray channels = run.json["Channels"].toArray();
    ASSERT_EQ(channels.size(), 3);
    for (int k = 0; k < 3; ++k) {
      const QJsonObject channel = channels[k].toObject();
      EXPECT_EQ(channel["Channel"].toInt(), k + 1);
      EXPECT_EQ(channel["Port"].toString().toStdString(), sim.Paths()[k]);
      EXPECT_TRUE(channel["Connected"].toBool());
      const QJsonArray lines = channel["Lines"].toArray();
      ASSERT_FALSE(lines.isEmpty());
      if (k == 1) {
        EXPECT_EQ(channel["Outcome"].toString(), "failed");
        EXPECT_EQ(channel["LastResultCode"].toInt(), 0x34);
        EXPECT_EQ(lines.last().toString(), "芯片校验和不正确！");
      } else {
        EXPECT_EQ(channel["Outcome"].toString(), "good");
        // Which success line comes last depends on the case: with an information range it is
        // Programming Success!, otherwise Auto-Program Success!.
        EXPECT_EQ(lines.last().toString(), c.infoFirst ? "Programming Success!" : "Auto-Program Success!");
      }
    }

    // The simulator is stopped before the dumps are read, so the memories are in the dump folder.
    ASSERT_EQ(sim.Stop(), 0);
    const QByteArray expected = ReadAll(image);
    // The image must reach past mainLast so mid returns the whole range; the F149 range 0x1100 to
    // 0xFFFF is 0xEF00 bytes.
    ASSERT_GT(expected.size(), static_cast<int>(c.mainLast));
    for (int k = 1; k <= 3; ++k) {
      SCOPED_TRACE(k);
      const QByteArray main = ReadAll(dumps.path() + QString("/C%1-main.bin").arg(k));
      EXPECT_TRUE(main == expected.mid(c.mainFirst, c.mainLast - c.mainFirst + 1));
      if (c.infoFirst) {
        const QByteArray info = ReadAll(dumps.path() + QString("/C%1-info.bin").arg(k));
        EXPECT_TRUE(info == expected.mid(c.infoFirst, c.infoLast - c.infoFirst + 1));
      }
    }
  }
}

// C2's cable is pulled during the search, or during its main-flash blocks:
// every channel keeps its own port, C2 ends red on the hang-up at once (far
// inside its 25 s step budget) and the others finish good.
TEST(QuorlinCliRun, AProgrammerThatHangsUpEndsAloneAndAtOnce) {
  struct Case {
    const char* fault;
    bool midRun;
  };
  const QString file = QString(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex";
  // The number after vanish sets when C2 disappears: 0 leaves it unfound in the search, 4 cuts it
  // off mid-run.
  for (const Case& c : {Case{"C2=vanish:0", false}, Case{"C2=vanish:4", true}}) {
    SCOPED_TRACE(c.fault);
    SimProcess sim(4, {"--chip", "MSP430F149x", "--fault", c.fault});
    ASSERT_EQ(sim.Paths().size(), 4u);
    QElapsedTimer clock;
    clock.start();
    const CliResult run =
        RunCli({"run", "--program-dir", sim.Dir(), "--chip", "MSP430F149x", "--file", file, "--json", "auto"},
               60000);
    // 20 s is below C2's 25 s step budget, so the run cannot have waited out C2's time-out.
    EXPECT_LT(clock.elapsed(), 20000);
    // Only the mid-run case pins the exit code to 1.
    if (c.midRun) {
      EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    }
    const QJsonArray channels = run.json["Channels"].toArray();
    ASSERT_EQ(channels.size(), 4) << run.err.toStdString();
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const QJsonObject channel = channels[k].toObject();
      EXPECT_EQ(channel["Port"].toString().toStdString(), sim.Paths()[k]);
      const QJsonArray lines = channel["Lines"].toArray();
      if (k != 1) {
        EXPECT_EQ(channel["Outcome"].toString(), "good");
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last().toString(), "Programming Success!");
      } else {
        // Lost in the search gives not-found, lost mid-run gives failed; both report C2
        // disconnected, with its port path in the last line.
        EXPECT_EQ(channel["Outcome"].toString(), c.midRun ? "failed" : "not-found");
        EXPECT_FALSE(channel["Connected"].toBool());
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last().toString().toStdString(), "编程器已断开（端口" + sim.Paths()[1] + "）！");
      }
    }
  }
}

// Each malformed command line must exit 2 with stderr naming the bad part; the last call shows
// SNEdit is accepted once CheckBoxSN=1 is set as well.
TEST(QuorlinCliRun, BadInputExitsTwo) {
  SimProcess sim(1);
  ASSERT_EQ(sim.Paths().size(), 1u);
  const QString file = QString(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex";
  const QStringList base = {"run", "--program-dir", sim.Dir(), "--chip", "MSP430F149x", "--file", file};
  struct Case {
    QStringList extra;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"dance"}, "unknown operation"},
      {{"--set", "NoSuchControl=1", "erase"}, "NoSuchControl"},
      {{"--set", "SpinEditPowOn=5", "erase"}, "SpinEditPowOn"},
      {{"--set", "SNEdit=0x100", "erase"}, "SNEdit"},  // disabled until CheckBoxSN is ticked
  };
  for (const Case& c : cases) {
    const CliResult run = RunCli(base + c.extra);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
  }
  const CliResult ok =
      RunCli(base + QStringList{"--set", "CheckBoxSN=1", "--set", "SNEdit=0x100", "--json", "erase"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
}

// A serial-number step the chips' numbers cannot take stops the run before
// any command reaches a programmer.
TEST(QuorlinCliRun, ARefusedSerialNumberStepSendsNothing) {
  QTemporaryDir dumps;
  SimProcess sim(1, {"--dump-dir", dumps.path()});  // no chip: only a command's settings give it one
  ASSERT_EQ(sim.Paths().size(), 1u);
  const QString file = QString(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex";
  // 0 and 0x10000 lie just outside 1 to 65535, and -1 is negative; each is refused with exit 2.
  for (const char* step : {"0", "0x10000", "-1"}) {
    SCOPED_TRACE(step);
    const CliResult run = RunCli({"run", "--program-dir", sim.Dir(), "--chip", "MSP430F149x", "--file", file,
                                  "--set", "CheckBoxSN=1", "--set", "ChkBoxPCSN=1", "--set",
                                  QString("GainEdit=") + step, "auto"});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    // The message quotes the argument exactly as it was given.
    EXPECT_TRUE(run.err.contains(QString("--set GainEdit=%1: 序列号增量必须是1到65535之间的整数").arg(step)))
        << run.err.toStdString();
  }
  // The dump shows the simulator still answers, and with no C1-main.bin no command's settings gave
  // it a chip.
  ASSERT_TRUE(sim.Dump(dumps.path(), 1));
  EXPECT_FALSE(QFile::exists(QDir(dumps.path()).filePath("C1-main.bin")));
}

// A file read with a bad line, or with data outside the chip, is never
// programmed: every programming and download operation is refused with exit 2
// before a command goes out, and the chips stay erased.
TEST(QuorlinCliRun, AnImageThatIsNotReadyIsRefusedBeforeAnythingIsSent) {
  QTemporaryDir files;
  QTemporaryDir dumps;
  QByteArray corrupt = ReadAll(QString(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex");
  const qsizetype secondLine = corrupt.indexOf('\n') + 1;
  // An Intel HEX data record of 0x20 bytes at 0x1000 whose first data byte is DF.
  ASSERT_EQ(corrupt.mid(secondLine, 11), ":20100000DF");
  // Offset 9 is the first data character, after the colon, count, address and type; DF becomes EF
  // and the record's checksum no longer matches.
  corrupt[secondLine + 9] = 'E';  // one data byte changed: the line's check fails
  const QString corruptPath = files.path() + "/corrupt.hex";
  const QString outsidePath = files.path() + "/outside.hex";
  {
    QFile out(corruptPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(corrupt);
  }
  {
    QFile out(outsidePath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // One byte at 0x0200 and one at 0xC000, then the end-of-file record; the first lies outside
    // the chip's memories.
    out.write(":0102000001FC\r\n:01C000000639\r\n:00000001FF\r\n");  // RAM, then main flash
  }

  SimProcess sim(1, {"--chip", "MSP430F149x", "--dump-dir", dumps.path()});
  ASSERT_EQ(sim.Paths().size(), 1u);
  // Counts every attempt, so it bounds how many identity requests the simulator may have heard.
  int runs = 0;
  for (const QString& file : {corruptPath, outsidePath}) {
    for (const char* op : {"program", "verify", "auto", "download"}) {
      SCOPED_TRACE(file.toStdString() + " " + op);
      const CliResult run =
          RunCli({"run", "--program-dir", sim.Dir(), "--chip", "MSP430F149x", "--file", file, op});
      ++runs;
      EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
      // The corrupt file must name its one bad line, and the other file its out-of-range data.
      EXPECT_TRUE(run.err.contains(file == corruptPath ? "目标文件有 1 行数据错误"
                                                       : "目标文件含有芯片存储区以外的数据"))
          << run.err.toStdString();
    }
  }
  ASSERT_EQ(sim.Stop(), 0);
  // At most each run's identity request reached the programmer, and no command.
  const QByteArray state = ReadAll(dumps.path() + "/C1-state.txt");
  const qsizetype heardAt = state.indexOf("heard ");
  ASSERT_GE(heardAt, 0) << state.toStdString();
  // Takes the number after "heard " up to the end of that line; a line "heard 5" gives 5.
  const int heard = state.mid(heardAt + 6, state.indexOf('\n', heardAt) - heardAt - 6).toInt();
  // Eight runs in all, so at most eight requests were heard.
  EXPECT_LE(heard, runs) << state.toStdString();
  const QByteArray main = ReadAll(dumps.path() + "/C1-main.bin");
  ASSERT_FALSE(main.isEmpty());
  // Every main-memory byte is still 0xFF, so nothing was programmed.
  EXPECT_EQ(main.count('\xFF'), main.size());
}

}  // namespace
}  // namespace quorlin::e2e
