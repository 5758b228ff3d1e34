// quorlin-cli run download, firmware and read against quorlin-sim over
// pseudo-terminals: standalone production after a download, a firmware
// upgrade of found and of awaiting programmers, and read-back byte for byte.

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "cli_run.h"
#include "e2e_support.h"

namespace quorlin::e2e {
namespace {

const QString kObjFiles = QString(QUORLIN_TEST_DATA_DIR) + "/objfiles/";

bool MakeDriver(const QString& programDir) {
  return QDir(programDir).mkpath("OrvaneDRVs") &&
         RunCli({"make-driver", "--out", programDir + "/OrvaneDRVs/MSPM0LXFDRV.QDR"}).exitCode == 0;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList ChannelLines(const QJsonObject& channel) {
  QStringList lines;
  for (const QJsonValue& line : channel["Lines"].toArray()) lines << line.toString();
  return lines;
}

// The serial numbers a programmer wrote into its good standalone chips, from its state dump.
std::vector<qint64> StandaloneSerials(const QString& dumpDir, int channel) {
  const QString state = QString::fromUtf8(ReadAll(dumpDir + QString("/C%1-state.txt").arg(channel)));
  std::vector<qint64> serials;
  static const QRegularExpression serial("result 0x06 serial (\\d+)");
  for (auto match = serial.globalMatch(state); match.hasNext();)
    serials.push_back(match.next().captured(1).toLongLong());
  return serials;
}

TEST(QuorlinCliTransfer, DownloadThenFourProgrammersRunFiftyChipsEach) {
  struct Programmer {
    const char* outcomes;
    int ok;
    int ng;
  };
  const Programmer programmers[] = {
      {"C1=45*OK,5*NG:0x34", 45, 5},
      {"C2=5*NG,45*OK", 45, 5},
      {"C3=50*OK", 50, 0},
      {"C4=20*OK,2*NG:0x41,28*OK", 48, 2},
  };
  QTemporaryDir dumps;
  QStringList simArguments = {"--standalone-interval-ms", "2", "--dump-dir", dumps.path()};
  for (const Programmer& p : programmers) simArguments << "--standalone" << p.outcomes;
  SimProcess sim(4, simArguments);
  ASSERT_EQ(sim.Paths().size(), 4u);
  ASSERT_TRUE(MakeDriver(sim.Dir()));

  const CliResult run = RunCli({"run", "--program-dir", sim.Dir(), "--chip", "MSPM0G3507xx", "--file",
                                kObjFiles + "mspm0.txt", "--set", "CheckBoxSN=1", "--set", "SNEdit=100",
                                // its random NONMAIN leaves the chips no way back
                                "--allow-permanent-lock", "--json", "download", "--standalone-wait-ms", "3000"});
  // The standalone runs reported NG chips.
  ASSERT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_EQ(run.json["TotalOk"].toInt(), 188);
  EXPECT_EQ(run.json["TotalNg"].toInt(), 12);
  const QJsonArray channels = run.json["Channels"].toArray();
  ASSERT_EQ(channels.size(), 4);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    const QJsonObject channel = channels[k].toObject();
    EXPECT_EQ(channel["Outcome"].toString(), "good");
    EXPECT_EQ(channel["OkCount"].toInt(), programmers[k].ok);
    EXPECT_EQ(channel["NgCount"].toInt(), programmers[k].ng);
    EXPECT_EQ(channel["StandaloneNg"].toInt(), programmers[k].ng);
    const QStringList lines = ChannelLines(channel);
    EXPECT_TRUE(lines.contains("Download Success!"));
    EXPECT_EQ(lines.count("Progrmming Completed : Successed !"), programmers[k].ok);
    EXPECT_EQ(lines.last(), QString("OK=%1, NG=%2.").arg(programmers[k].ok).arg(programmers[k].ng));
  }

  // Programmer k hands out 100 + k, then steps by four: never a number twice.
  ASSERT_EQ(sim.Stop(), 0);
  std::set<qint64> all;
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k + 1);
    const std::vector<qint64> serials = StandaloneSerials(dumps.path(), k + 1);
    ASSERT_EQ(static_cast<int>(serials.size()), programmers[k].ok);
    for (size_t i = 0; i < serials.size(); ++i) EXPECT_EQ(serials[i], 100 + k + 4 * static_cast<qint64>(i));
    all.insert(serials.begin(), serials.end());
  }
  EXPECT_EQ(all.size(), 188u);
}

// C1 holds a programmer that is found and upgraded by the menu command; C2 one
// that announces it awaits its firmware and is upgraded by the search itself.
TEST(QuorlinCliTransfer, FirmwareUpgradeOfFoundAndAwaitingProgrammers) {
  QTemporaryDir dumps;
  ASSERT_TRUE(QDir(dumps.path()).mkpath("found") && QDir(dumps.path()).mkpath("awaiting"));
  SimProcess found(1, {"--dump-dir", dumps.path() + "/found"});
  SimProcess awaiting(1, {"--model", "Fenlix200XXX", "--dump-dir", dumps.path() + "/awaiting"});
  ASSERT_EQ(found.Paths().size(), 1u);
  ASSERT_EQ(awaiting.Paths().size(), 1u);
  QTemporaryDir station;
  WriteConnectionFile(station.path(), {found.Paths()[0], awaiting.Paths()[0]});

  QByteArray firmware(8192, 0);
  for (int i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<char>(i * 7 + (i >> 8));
  ASSERT_TRUE(WriteFile(station.filePath("firmware.bin"), firmware));
  // 0x1000 to 0x2FFF: eight blocks of 2048 bytes, the image padded with 0xFF.
  ASSERT_EQ(RunCli({"make-firmware", "--out", station.filePath("QuorlinX.FWR"), "--image",
                    station.filePath("firmware.bin"), "--end", "0x2FFF"})
                .exitCode,
            0);

  const CliResult run = RunCli({"run", "--program-dir", station.path(), "--chip", "MSP430F149x", "--file",
                                kObjFiles + "msp430_f1.hex", "--json", "firmware"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonArray channels = run.json["Channels"].toArray();
  ASSERT_EQ(channels.size(), 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k + 1);
    const QJsonObject channel = channels[k].toObject();
    EXPECT_EQ(channel["Outcome"].toString(), "good");
    EXPECT_EQ(ChannelLines(channel).last(), QString("Firmware %1 Upgrade Completed!").arg(k + 1));
  }

  const CliResult find = RunCli({"find", "--program-dir", station.path()});
  EXPECT_EQ(find.exitCode, 0) << find.out.toStdString();
  for (int k = 1; k <= 2; ++k)
    EXPECT_TRUE(find.out.contains(QString("C%1: Found Device : Quorlin V1.0!").arg(k)))
        << find.out.toStdString();

  // Each 4-byte group carries three firmware bytes; the fourth never crosses the wire.
  QByteArray expected = firmware + QByteArray(8 * 2048 - firmware.size(), '\xFF');
  ASSERT_EQ(found.Stop(), 0);
  ASSERT_EQ(awaiting.Stop(), 0);
  for (const char* who : {"found", "awaiting"}) {
    SCOPED_TRACE(who);
    const QByteArray memory = ReadAll(dumps.path() + "/" + who + "/C1-firmware.bin");
    ASSERT_GE(memory.size(), expected.size());
    int wrong = 0;
    for (int i = 0; i < expected.size(); ++i)
      if (i % 4 != 3 && memory[i] != expected[i]) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

// A chip programmed from one file is read back by a run that loaded another:
// what comes back is the first file's image, byte for byte.
TEST(QuorlinCliTransfer, ReadBackGivesTheProgrammedImage) {
  struct Case {
    const char* chip;
    const char* file;
    QStringList settings;
    const char* otherFile;  // a small file of its own, so the read must supply the rest
    uint32_t first;         // compared image range: information and main flash
    uint32_t last;
    bool nonmain;
  };
  const std::vector<Case> cases = {
      {"MSP430F149x",
       "msp430_f1.hex",
       {"--set", "ChkBoxEnPrtInfoEP=1"},
       "@1100\nAA BB\nq\n",
       0x1000,
       0xFFFF,
       false},
      {"MSPM0G3507xx",
       "mspm0.txt",
       {"--set", "CheckBoxFuse=0", "--set", "ChkBoxEnInfoEP=1"},
       "@0\nAA BB\nq\n",
       0,
       0x1FFFF,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    QTemporaryDir dumps;
    SimProcess sim(1, {"--dump-dir", dumps.path()});
    ASSERT_EQ(sim.Paths().size(), 1u);
    ASSERT_TRUE(MakeDriver(sim.Dir()));
    const QString loaded = sim.Dir() + "/loaded.bin";
    ASSERT_EQ(RunCli({"load", "--chip", c.chip, "--image-out", loaded, kObjFiles + c.file}).exitCode, 0);
    const QString other = sim.Dir() + "/other.txt";
    ASSERT_TRUE(WriteFile(other, c.otherFile));

    const QStringList base = QStringList{"run", "--program-dir", sim.Dir(), "--chip", c.chip} + c.settings;
    const CliResult program = RunCli(base + QStringList{"--file", kObjFiles + c.file, "auto"});
    ASSERT_EQ(program.exitCode, 0) << program.err.toStdString();
    const QString image = sim.Dir() + "/read.bin";
    const QString nonmain = sim.Dir() + "/nonmain.bin";
    const CliResult read = RunCli(base + QStringList{"--file", other, "--image-out", image, "--nonmain-out",
                                                     nonmain, "--json", "read"});
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QStringList lines = ChannelLines(read.json["Channels"].toArray()[0].toObject());
    EXPECT_TRUE(lines.contains("Read Chip Memory Success!"));

    const QByteArray expected = ReadAll(loaded);
    const QByteArray got = ReadAll(image);
    ASSERT_GT(expected.size(), static_cast<int>(c.last));
    // The read writes the chip's main memory, 0 to MainFlashEnd; load the whole image.
    ASSERT_GT(got.size(), static_cast<int>(c.last));
    ASSERT_LT(got.size(), expected.size());
    const int length = static_cast<int>(c.last - c.first + 1);
    EXPECT_TRUE(got.mid(c.first, length) == expected.mid(c.first, length));
    if (c.nonmain) {
      // The run re-sets the NONMAIN CRC words before it programs them, so the
      // programmer's own memory is the reference here.
      ASSERT_EQ(sim.Stop(), 0);
      const QByteArray programmed = ReadAll(dumps.path() + "/C1-info.bin");
      ASSERT_FALSE(programmed.isEmpty());
      EXPECT_TRUE(ReadAll(nonmain).left(programmed.size()) == programmed);
    }
  }
}

}  // namespace
}  // namespace quorlin::e2e
