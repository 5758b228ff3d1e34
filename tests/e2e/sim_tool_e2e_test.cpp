// quorlin-sim as a process: a programming cycle over a real pseudo-terminal
// checked through its memory dump, and the station file it must not lose.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

#include "e2e_support.h"
#include "image/checksums.h"
#include "link/command_packets.h"
#include "link/download_package.h"
#include "ops/checksum_display.h"
#include "ops/chip_selection.h"
#include "ops/collect_settings.h"
#include "seams/clock.h"
#include "seams/memory_serial_port.h"
#include "seams/scripted_prompter.h"
#include "state/step_codes.h"
#include "wire/byte_order.h"
#include "wire/framing.h"

namespace quorlin::e2e {
namespace {

using Bytes = std::vector<uint8_t>;

// The PC side without the engine: the core's builders fill an in-memory port,
// whose bytes the test writes to the pseudo-terminal and whose replies it reads back.
class PtyLink {
 public:
  // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
  explicit PtyLink(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
    termios tio{};
    if (fd_ >= 0 && tcgetattr(fd_, &tio) == 0) {
      // Raw mode turns off line editing and character translation, so frame bytes pass through
      // unchanged.
      cfmakeraw(&tio);
      tcsetattr(fd_, TCSANOW, &tio);
    }
  }
  ~PtyLink() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  size_t bytesWritten = 0;  // to the programmer
  size_t bytesRead = 0;     // from it

  // Writes bytes and returns the one reply packet, or nothing within 5 s.
  Bytes Exchange(const Bytes& bytes) {
    // Loops over partial writes; a failed write returns an empty reply.
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t n = write(fd_, bytes.data() + at, bytes.size() - at);
      if (n <= 0) return {};
      at += static_cast<size_t>(n);
      bytesWritten += static_cast<size_t>(n);
    }
    return Next();
  }

  // The next packet the programmer sends, or nothing within 5 s.
  Bytes Next() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Bytes frame(kFrameBufSize);
    Bytes packet(kPacketBufSize);
    for (;;) {
      size_t pos = 0;
      size_t length = 0;
      // ExtractFrame reports in pos how many buffered bytes it consumed; bytes after the frame
      // stay in rx_ for the next call.
      if (ExtractFrame(rx_, pos, frame, length)) {
        rx_.erase(rx_.begin(), rx_.begin() + static_cast<long>(pos));
        const DecodeResult decoded = DecodeFrame(std::span(frame).first(length), packet);
        return Bytes(packet.begin(), packet.begin() + static_cast<long>(decoded.Length));
      }
      // The deadline is only checked when no complete frame is buffered yet, so a frame already
      // held is still returned.
      if (std::chrono::steady_clock::now() > deadline) return {};
      pollfd p{fd_, POLLIN, 0};
      // Polls in 100 ms steps, which lets the 5 s deadline be checked between reads.
      if (poll(&p, 1, 100) > 0) {
        uint8_t buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) {
          rx_.insert(rx_.end(), buffer, buffer + n);
          bytesRead += static_cast<size_t>(n);
        }
      }
    }
  }

 private:
  int fd_;
  Bytes rx_;
};

class SimToolE2e : public ::testing::Test {
 protected:
  // Sends what the builder queued on channel 1 and returns the reply's result.
  uint8_t Send(bool built) {
    EXPECT_TRUE(built);
    const Bytes reply = link->Exchange(Port().TakeSent());
    // Replies shorter than 10 bytes, including the empty one left by a timeout, map to 0xFF
    // instead of being checked.
    return reply.size() >= 10 ? CheckPacket(reply) : 0xFF;
  }
  // MakeMemoryPorts fills ctx->ports, so this cast assumes port 0 is a MemorySerialPort.
  MemorySerialPort& Port() { return static_cast<MemorySerialPort&>(*ctx->ports[0]); }
  // A quorlin-sim with one programmer, its line open, and the PC's chip chosen.
  void Start(const QStringList& arguments, const std::string& chip) {
    // The ASSERTs only leave Start itself, which is why the tests wrap their calls in
    // ASSERT_NO_FATAL_FAILURE.
    sim = std::make_unique<SimProcess>(1, arguments);
    ASSERT_EQ(sim->Paths().size(), 1u);
    link = std::make_unique<PtyLink>(sim->Paths()[0]);
    ASSERT_TRUE(link->Ok());
    std::string error;
    ASSERT_TRUE(Port().Open(error));
    ASSERT_TRUE(SelectChipByName(*ctx, chip, error)) << error;
  }

  // Declared before ctx because ctx is built from them, and members are initialized in declaration
  // order.
  ScriptedPrompter prompter;
  FixedClock clock;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
  QTemporaryDir dump;
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<PtyLink> link;
};

TEST_F(SimToolE2e, ProgramsAndVerifiesOverAPseudoTerminal) {
  ASSERT_NO_FATAL_FAILURE(Start({"--chip", "MSP430F149x", "--dump-dir", dump.path()}, "MSP430F149x"));
  Context& ctx = *this->ctx;
  const AppState& s = ctx.state;
  // The pattern a ^ (a >> 7) gives neighbouring addresses and pages different bytes.
  for (uint32_t a = s.MainFlashStart; a <= s.MainFlashEnd; ++a)
    ctx.images.MainImage[a] = static_cast<uint8_t>(a ^ (a >> 7));
  // The checksums must be up to date before CollectSettings, because the Verify reply is compared
  // with MainAcc16 and MainCrc16.
  UpdateMainChecksums(ctx);
  ASSERT_TRUE(CollectSettings(ctx));

  // StepState is set by hand before each command, since no engine advances it here.
  ctx.channels[0].StepState = StepCode::BlankCheck;
  EXPECT_EQ(Send(ChipCommand(ctx, 0, ChipOperation::BlankCheck)), 0x06);
  ctx.channels[0].StepState = StepCode::ProgramMain;
  // One block command per 4 KB of flash; every block must be answered with 0x06.
  for (uint16_t kb = 0; kb < s.FlashSizeKB; kb += 4) ASSERT_EQ(Send(ProgramMainBlock(ctx, 0, kb)), 0x06);
  ctx.channels[0].StepState = StepCode::Verify;
  ASSERT_TRUE(ChipCommand(ctx, 0, ChipOperation::Verify));
  const Bytes verify = link->Exchange(Port().TakeSent());
  ASSERT_GE(verify.size(), 16u);
  // The Verify reply holds two little-endian 16-bit values at bytes 10 and 12, and they must equal
  // the PC's accumulator and CRC.
  EXPECT_EQ(GetLe16(verify, 10), s.MainAcc16);
  EXPECT_EQ(GetLe16(verify, 12), s.MainCrc16);
  // A packet damaged on the way is answered, not ignored.
  ASSERT_TRUE(ChipCommand(ctx, 0, ChipOperation::Verify));
  Bytes damaged = Port().TakeSent();
  // Flips one bit inside the queued verify packet before it is written.
  damaged[20] ^= 0x01;
  const Bytes refused = link->Exchange(damaged);
  ASSERT_GE(refused.size(), 10u);
  EXPECT_EQ(refused[8], 0x23);

  ASSERT_EQ(sim->Stop(), 0);
  // The line's byte counts, which wire-time bounds are taken from.
  QFile wire(QDir(dump.path()).filePath("C1-wire.txt"));
  ASSERT_TRUE(wire.open(QIODevice::ReadOnly));
  // Six space-separated fields; fields 1, 3 and 5 hold the counts checked below.
  const QStringList counts = QString::fromUtf8(wire.readAll()).split(' ');
  ASSERT_EQ(counts.size(), 6);
  EXPECT_EQ(counts[1].toULongLong(), link->bytesWritten);
  EXPECT_GE(counts[3].toULongLong(), link->bytesRead);  // a reply's trailing bytes may still be unread
  EXPECT_GT(link->bytesRead, 0u);
  EXPECT_GT(counts[5].toLongLong(), 0);

  QFile main(QDir(dump.path()).filePath("C1-main.bin"));
  ASSERT_TRUE(main.open(QIODevice::ReadOnly));
  const QByteArray bytes = main.readAll();
  // The main dump spans main flash inclusively, so it holds End - Start + 1 bytes and must match
  // the image over that range.
  ASSERT_EQ(static_cast<uint32_t>(bytes.size()), s.MainFlashEnd - s.MainFlashStart + 1);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), ctx.images.MainImage.begin() + s.MainFlashStart,
                         [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
}

TEST_F(SimToolE2e, DownloadThenStandaloneRunsWithProgressReports) {
  ASSERT_NO_FATAL_FAILURE(
      Start({"--standalone", "C1=3*OK,NG:0x34", "--standalone-interval-ms", "5", "--dump-dir", dump.path()},
            "MSP430F1101x"));
  Context& ctx = *this->ctx;
  AppState& s = ctx.state;
  ASSERT_TRUE(CollectSettings(ctx));
  // Set by hand because no search is run in this test.
  s.DevicesFound = 1;
  s.SnMode = 3;
  s.SnLength = 4;
  s.SnStep = 1;
  s.SnLow = 500;
  // Numbers start at 500 and step by 1, so the third good run writes 502.
  s.SnAddress = s.MainFlashStart;

  // Download order: package header, main block, data block, then a programmer reset that starts
  // the standalone runs.
  EXPECT_EQ(Send(DownloadPackage(ctx, 0, 0x4321)), 0x06);
  EXPECT_EQ(Send(DownloadMainBlock(ctx.channels, 0, ctx.state, ctx.images, 0)), 0x06);
  EXPECT_EQ(Send(DownloadDataBlock(ctx.channels, 0, ctx.state, ctx.images)), 0x06);
  EXPECT_EQ(Send(ResetProgrammer(ctx.channels, 0)), 0x06);
  std::vector<uint8_t> results;
  // Packets whose second byte is not 0xF0 are skipped; each 0xF0 packet carries one run's result
  // in byte 2.
  while (results.size() < 4) {
    const Bytes report = link->Next();
    ASSERT_GE(report.size(), 8u);
    ASSERT_EQ(report[0], 0xFD);
    if (report[1] == 0xF0) results.push_back(report[2]);
  }
  // "3*OK,NG:0x34" gives three runs answered 0x06 followed by one answered 0x34.
  EXPECT_EQ(results, (std::vector<uint8_t>{0x06, 0x06, 0x06, 0x34}));

  ASSERT_EQ(sim->Stop(), 0);
  QFile state(QDir(dump.path()).filePath("C1-state.txt"));
  ASSERT_TRUE(state.open(QIODevice::ReadOnly));
  const QByteArray text = state.readAll();
  // Only good runs write a serial number, so run 4 must end its line right after the result.
  EXPECT_TRUE(text.contains("run 3 result 0x06 serial 502")) << text.toStdString();
  EXPECT_TRUE(text.contains("run 4 result 0x34\n"));
}

TEST(SimToolConfig, AStationFileIsKeptOrPutBack) {
  QTemporaryDir dir;
  const QString ini = QDir(dir.path()).filePath("ConfigFxz.ini");
  const QByteArray station = "Station\r\n[Connection]\r\nDEV1=COM5\r\n";
  {
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(station);
  }
  const auto readIni = [&] {
    QFile file(ini);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  QProcess refused;
  // Without --replace-config the simulator must refuse an existing station file: exit 2, a hint
  // naming the option, and the file left as it was.
  refused.start(QUORLIN_SIM_PATH, {"--count", "1", "--program-dir", dir.path()});
  ASSERT_TRUE(refused.waitForFinished(10000));
  EXPECT_EQ(refused.exitCode(), 2);
  EXPECT_TRUE(refused.readAllStandardError().contains("--replace-config"));
  EXPECT_EQ(readIni(), station);

  // Each stop signal ends the simulator as a normal end does.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    QProcess replacing;
    replacing.start(QUORLIN_SIM_PATH, {"--count", "1", "--program-dir", dir.path(), "--replace-config"});
    // Waits until the simulator has put its own file in place, so the signal arrives during the
    // replacement.
    ASSERT_TRUE(WaitFor([&] { return readIni().startsWith("; quorlin-sim"); }));
    ::kill(static_cast<pid_t>(replacing.processId()), signal);
    ASSERT_TRUE(replacing.waitForFinished(5000));
    EXPECT_EQ(replacing.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(replacing.exitCode(), 0);
    EXPECT_EQ(readIni(), station);
    // After each stop the original file is back and no other file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ConfigFxz.ini"});
  }
}

}  // namespace
}  // namespace quorlin::e2e
