/*
 * End-to-end checks of the serial side, run against quorlin-sim programmers on pseudo-terminals.
 * They cover the quorlin-cli find command and its exit codes, and the station engine losing,
 * regaining and upgrading programmers. They also cover the wording of port-open errors and the
 * Linux port lister over a fake sysfs tree. The binary has two roles: normally it runs the tests,
 * but started with --hold-port it only opens a port and keeps it. PortHolder uses that second role
 * to lock a port from a separate process.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "ops/chip_selection.h"
#include "e2e_support.h"
#include "link/channels.h"
#include "link/connection_file.h"
#include "link/port_discovery.h"
#include "linux_port_lister.h"
#include "ops/engine_commands.h"
#include "ops/firmware_file.h"
#include "ops/port_search.h"
#include "qt_serial_port.h"

namespace quorlin::e2e {
namespace {

namespace fs = std::filesystem;

// The CLI searches the simulator's folder and must print one found line per slot, C1 to C3, and
// exit 0.
TEST(QuorlinCliFind, FindsThreeSimulatedProgrammers) {
  SimProcess sim(3);
  ASSERT_EQ(sim.Paths().size(), 3u);
  QProcess find;
  find.start(QUORLIN_CLI_PATH, {"find", "--program-dir", sim.Dir()});
  ASSERT_TRUE(find.waitForFinished(10000));
  const QString out = QString::fromUtf8(find.readAllStandardOutput());
  EXPECT_EQ(find.exitCode(), 0) << out.toStdString();
  for (int k = 1; k <= 3; ++k)
    EXPECT_TRUE(out.contains(QString("C%1: Found Device : Quorlin V1.0!").arg(k))) << out.toStdString();
  // After the simulator stops, no connection file may remain in its folder, so the search leaves
  // none behind either.
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_FALSE(QFile::exists(QDir(sim.Dir()).filePath(kConnectionFileName)));
}

// The simulator answers as a different model here, so the search finds no Quorlin and must exit
// with 1.
TEST(QuorlinCliFind, ExitsOneWhenNoProgrammerAnswers) {
  SimProcess sim(1, {"--model", "Other V9"});
  ASSERT_EQ(sim.Paths().size(), 1u);
  QProcess find;
  // --wait-ms 300 bounds how long the CLI waits for answers, which keeps this failing search
  // short.
  find.start(QUORLIN_CLI_PATH, {"find", "--program-dir", sim.Dir(), "--wait-ms", "300"});
  ASSERT_TRUE(find.waitForFinished(10000));
  EXPECT_EQ(find.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(find.readAllStandardOutput()).contains("C1: 未找到设备！"));
}

// Exit code 2 is kept for bad arguments: the folder is only named inside a temporary directory and
// never created.
TEST(QuorlinCliFind, AMissingProgramFolderIsABadArgument) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("no-such-folder");
  QProcess find;
  find.start(QUORLIN_CLI_PATH, {"find", "--program-dir", missing});
  ASSERT_TRUE(find.waitForFinished(10000));
  EXPECT_EQ(find.exitCode(), 2);
  EXPECT_TRUE(QString::fromUtf8(find.readAllStandardError())
                  .contains("the program folder does not exist: " + missing));
}

// Two simulators are used so that one of them can be stopped on its own; its port is third in the
// connection file, so it becomes C3 (channels[2]).
TEST(SerialAdapter, AProgrammerThatVanishesIsAHangUp) {
  SimProcess staying(2);
  SimProcess leaving(1);
  ASSERT_EQ(staying.Paths().size(), 2u);
  ASSERT_EQ(leaving.Paths().size(), 1u);
  QTemporaryDir dir;
  WriteConnectionFile(dir.path(), {staying.Paths()[0], staying.Paths()[1], leaving.Paths()[0]});
  SerialContext serial(dir.path());
  Context& ctx = *serial.ctx;
  std::string error;
  ASSERT_TRUE(SelectChipByName(ctx, "MSP430F149x", error)) << error;

  BitBtnFindDevClick(ctx);
  // WaitFor polls until all three channels report connected.
  ASSERT_TRUE(WaitFor([&] { return serial.Connected() == 3; }));
  ASSERT_EQ(leaving.Stop(), 0);
  // Stopping the simulator must close C3's port and drop its path from the COM list, while C1 and
  // C2 keep their paths in their order.
  ASSERT_TRUE(WaitFor([&] { return ctx.channels[2].Connected == 0; }));
  EXPECT_FALSE(ctx.channels[2].Port->IsOpen());
  EXPECT_EQ(ctx.controls.ComboBoxCOM.Items,
            (std::vector<std::string>{staying.Paths()[0], staying.Paths()[1]}));

  // The others carry on: each starts its erase and ends it with a line.
  const size_t before = ctx.panel.Lines().size();
  SpdBtnEraseClick(ctx);
  // Only connected channels start the erase, so C3 stays idle.
  EXPECT_EQ(ctx.channels[2].Busy, 0);
  ASSERT_TRUE(WaitFor([&] { return ctx.channels[0].Busy == 0 && ctx.channels[1].Busy == 0; }));
  std::map<std::string, int> linesPerChannel;
  for (size_t i = before; i < ctx.panel.Lines().size(); ++i) {
    const std::string& line = ctx.panel.Lines()[i];
    // For a line such as "... C2: ...", the three characters after the space give the key "C2:".
    if (line.find(" C") != std::string::npos) ++linesPerChannel[line.substr(line.find(" C") + 1, 3)];
  }
  // Each live channel logs exactly two lines, one at the start of its erase and one at the end; C3
  // logs none.
  EXPECT_EQ(linesPerChannel, (std::map<std::string, int>{{"C1:", 2}, {"C2:", 2}}));
}

// The cable of C2 is pulled right after the search's identity request and
// plugged back into the same socket: the station finds it again by itself,
// on its slot, and it takes part in the next command.
TEST(SerialAdapter, AProgrammerPluggedBackIsFoundAgainOnItsSlot) {
  // --replug is passed as it stands; the comment above the test gives its effect for C2.
  SimProcess sim(2, {"--replug", "C2=1:300"});
  ASSERT_EQ(sim.Paths().size(), 2u);
  const std::string link = sim.Paths()[1];
  // The simulator names each slot's link after its slot, which lets the replugged programmer
  // reappear under the same path.
  EXPECT_TRUE(link.ends_with("/quorlin-sim-C2")) << link;
  SerialContext serial(sim.Dir());
  Context& ctx = *serial.ctx;
  std::string error;
  ASSERT_TRUE(SelectChipByName(ctx, "MSP430F149x", error)) << error;
  auto said = [&](const std::string& text) {
    const auto& lines = ctx.panel.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(text); });
  };

  BitBtnFindDevClick(ctx);
  // Both awaited lines name the same link path, and the second must follow the first.
  ASSERT_TRUE(WaitFor([&] { return said("C2: 编程器已断开（端口" + link + "）！"); }));
  ASSERT_TRUE(WaitFor([&] { return said("C2: 在 " + link + " 上重新找到编程器"); }));
  // The replug must leave the counts unchanged: still two connected, two found, and C2 still on
  // its old port name.
  EXPECT_EQ(serial.Connected(), 2);
  EXPECT_EQ(ctx.state.DevicesFound, 2);
  EXPECT_EQ(ctx.channels[1].Port->Name(), link);

  SpdBtnEraseClick(ctx);
  // C2 takes part in the erase, and its result code must match C1's.
  EXPECT_EQ(ctx.channels[1].Busy, 1);
  ASSERT_TRUE(WaitFor([&] { return ctx.channels[0].Busy == 0 && ctx.channels[1].Busy == 0; }));
  EXPECT_EQ(ctx.channels[1].LastResultCode, ctx.channels[0].LastResultCode);
  EXPECT_EQ(sim.Stop(), 0);
}

// A programmer that announces itself as awaiting its firmware gets it at
// once, restarts, and the next search finds it as a programmer.
TEST(SerialAdapter, TheUpgradeModelIsUpgradedAndFoundAgain) {
  // This model string makes the simulator announce that it awaits firmware.
  SimProcess sim(1, {"--model", "Fenlix200XXX"});
  ASSERT_EQ(sim.Paths().size(), 1u);
  std::vector<uint8_t> firmware(8192);
  // A byte pattern (i * 3, truncated to 8 bits) so that misplaced bytes would differ.
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 3);
  const auto file = BuildFirmwareFile(firmware, 0x1FFF, FirmwareFileParts{});
  ASSERT_TRUE(file);
  const std::string path = (fs::path(sim.Dir().toStdString()) / "QuorlinX.FWR").string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
  SerialContext serial(sim.Dir());
  Context& ctx = *serial.ctx;
  LoadFirmwareFile(ctx, path);
  ASSERT_EQ(ctx.state.FirmwareFileOk, 1);
  BitBtnFindDevClick(ctx);
  auto said = [&](const std::string& text) {
    const auto& lines = ctx.panel.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(text); });
  };
  // The first search upgrades the programmer rather than finding it, so DevicesFound stays 0.
  ASSERT_TRUE(WaitFor([&] { return said("C1: Firmware 1 Upgrade Completed!"); }));
  EXPECT_EQ(ctx.state.DevicesFound, 0);
  BitBtnFindDevClick(ctx);
  // The restarted programmer answers the second search as a Quorlin V1.0.
  ASSERT_TRUE(WaitFor([&] { return ctx.state.DevicesFound == 1; }));
  EXPECT_TRUE(said("C1: Found Device : Quorlin V1.0!"));
}

// Open errors must keep these exact texts: a path that does not exist, a second Open on a port
// that is already open, and a port opened by another object.
TEST(SerialAdapter, OpenFailuresKeepTheSystemsWording) {
  SimProcess sim(1);
  ASSERT_EQ(sim.Paths().size(), 1u);
  platform::QtSerialPort port;
  std::string error;
  port.SetName("/dev/quorlin-no-such-port");
  EXPECT_FALSE(port.Open(error));
  EXPECT_EQ(error, "Error opening serial port:/dev/quorlin-no-such-port");
  port.SetName(sim.Paths()[0]);
  ASSERT_TRUE(port.Open(error)) << error;
  // Calling Open again on an open port fails without closing it.
  EXPECT_FALSE(port.Open(error));
  EXPECT_EQ(error, "This serial port already opened");
  // A second opener meets the first one's lock: a locked port, not a group to join.
  platform::QtSerialPort second;
  second.SetName(sim.Paths()[0]);
  EXPECT_FALSE(second.Open(error));
  EXPECT_TRUE(error.starts_with("Error opening serial port:" + sim.Paths()[0] + " (the port is locked"))
      << error;
}

// A second program that holds a port open until its stdin closes.
class PortHolder {
 public:
  // Starts this same test binary in its --hold-port role and waits up to 5 s for its first output;
  // Held is true only if that output begins with "held", which HoldPort prints once the port is
  // open.
  explicit PortHolder(const std::string& path) {
    process_.start(QCoreApplication::applicationFilePath(), {"--hold-port", QString::fromStdString(path)});
    process_.waitForReadyRead(5000);
    held_ = process_.readAllStandardOutput().startsWith("held");
  }
  ~PortHolder() {
    // Closing the child's stdin ends HoldPort's read loop, so the child exits and lets go of the
    // port; it is killed if it has not exited within 5 s.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  bool Held() const { return held_; }

 private:
  QProcess process_;
  bool held_ = false;
};

// Uses a fake root: ListAdapterPorts reads sys/class/tty, follows each device/driver link and
// reports ports under the root's dev folder.
TEST(LinuxPortList, ListsFreeAdapterPortsInPhysicalOrder) {
  SimProcess sim(2);
  ASSERT_EQ(sim.Paths().size(), 2u);
  // A sysfs tree of ttys and drivers, and a device folder whose adapter
  // names lead to the simulator's pseudo-terminals.
  QTemporaryDir root;
  const fs::path sys = fs::path(root.path().toStdString()) / "sys";
  const fs::path dev = fs::path(root.path().toStdString()) / "dev";
  fs::create_directories(dev);
  const std::vector<std::pair<std::string, std::string>> ttys = {
      {"ttyUSB10", "ftdi_sio"}, {"ttyUSB2", "ftdi_sio"}, {"ttyUSB3", "cp210x"},
      {"ttyACM0", "cdc_acm"},   {"ttyS0", "serial8250"}, {"ttyUSB4", "pl2303"}, {"ttyUSB5", "ch341"}};
  for (const auto& [name, driver] : ttys) {
    fs::create_directories(sys / "drivers" / driver);
    fs::create_directories(sys / "devices" / name);
    fs::create_directory_symlink(sys / "drivers" / driver, sys / "devices" / name / "driver");
    fs::create_directories(sys / "class" / "tty" / name);
    fs::create_directory_symlink(sys / "devices" / name, sys / "class" / "tty" / name / "device");
  }
  fs::create_directories(sys / "class" / "tty" / "tty0");  // a virtual console: no device
  const std::string devDir = dev.string();
  const DeviceTree tree{root.path().toStdString()};
  // Only the ftdi_sio, cp210x and ch341 ports are kept; the cdc_acm, serial8250 and pl2303 ones
  // and tty0 are dropped. The order is numeric, so ttyUSB10 comes after ttyUSB5 and not after
  // ttyUSB1x lexically.
  EXPECT_EQ(platform::ListAdapterPorts(tree),
            (std::vector<std::string>{devDir + "/ttyUSB2", devDir + "/ttyUSB3", devDir + "/ttyUSB5",
                                      devDir + "/ttyUSB10"}));
  // The socket a port sits in decides its place, not the order it was plugged in.
  fs::create_directories(dev / "serial" / "by-path");
  fs::create_symlink("../../ttyUSB10", dev / "serial" / "by-path" / "pci-0000:00:14.0-usb-0:1:1.0-port0");
  fs::create_symlink("../../ttyUSB3", dev / "serial" / "by-path" / "pci-0000:00:14.0-usb-0:2:1.0-port0");
  // The by-path ports come first in socket order (usb-0:1 before usb-0:2), and the ports without a
  // by-path link follow in numeric order.
  EXPECT_EQ(platform::ListAdapterPorts(tree),
            (std::vector<std::string>{devDir + "/ttyUSB10", devDir + "/ttyUSB3", devDir + "/ttyUSB2",
                                      devDir + "/ttyUSB5"}));
  // The by-path links are removed so the free-port check below sees only the plain device nodes.
  fs::remove_all(dev / "serial");

  // Only ttyUSB2 and ttyUSB3 get device nodes, pointing at the simulator's two terminals; ttyUSB5
  // has none either.
  fs::create_symlink(sim.Paths()[0], dev / "ttyUSB2");
  fs::create_symlink(sim.Paths()[1], dev / "ttyUSB3");
  // ttyUSB10 has no device node: absent, so not free.
  EXPECT_TRUE(platform::IsPortFree(sim.Paths()[1]));
  PortHolder holder(sim.Paths()[1]);
  ASSERT_TRUE(holder.Held());
  EXPECT_FALSE(platform::IsPortFree(sim.Paths()[1]));
  // ttyUSB3 is held by the other process, and ttyUSB5 and ttyUSB10 have no nodes, which leaves
  // only ttyUSB2 free.
  EXPECT_EQ(platform::ListFreeSerialPorts(tree),
            std::vector<std::string>{devDir + "/ttyUSB2"});
}

// Child side of PortHolder: returns 1 without printing if the open fails, so the parent's Held()
// is false.
int HoldPort(const char* path) {
  QSerialPort port;
  port.setPortName(platform::CanonicalPortPath(path));
  if (!port.open(QIODevice::ReadWrite)) return 1;
  std::cout << "held" << std::endl;
  std::string line;
  // Blocks until stdin reaches end of file, keeping the port open the whole time.
  while (std::getline(std::cin, line)) {
  }
  return 0;
}

}  // namespace
}  // namespace quorlin::e2e

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The hold-port role is chosen before gtest sees the arguments, so the child runs no tests.
  if (argc == 3 && std::strcmp(argv[1], "--hold-port") == 0) return quorlin::e2e::HoldPort(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
