#include "link/serial_device.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <system_error>

namespace quorlin {
namespace {

// Linux device numbers of the terminals that are not serial lines.
constexpr unsigned kTtyMajor = 4;  // minors below 64: the virtual consoles
constexpr unsigned kVirtualConsoleMinors = 64;
constexpr unsigned kTtyAuxMajor = 5;  // 0 /dev/tty, 1 /dev/console, 2 /dev/ptmx
constexpr unsigned kTtyAuxLastMinor = 2;
// Pseudo-terminal slaves (/dev/pts/N) have no entry in /sys.
constexpr unsigned kPtySlaveFirstMajor = 136;
constexpr unsigned kPtySlaveLastMajor = 143;

bool ConsoleOrTerminal(dev_t device) {
  const unsigned majorNumber = major(device);
  const unsigned minorNumber = minor(device);
  return (majorNumber == kTtyMajor && minorNumber < kVirtualConsoleMinors) ||
         (majorNumber == kTtyAuxMajor && minorNumber <= kTtyAuxLastMinor);
}

// The kernel files every tty under the "tty" class, whatever its driver's
// (perhaps dynamic) major number.
bool TtyDevice(dev_t device) {
  const unsigned majorNumber = major(device);
  if (majorNumber >= kPtySlaveFirstMajor && majorNumber <= kPtySlaveLastMajor) return true;
  std::error_code error;
  const std::filesystem::path subsystem = std::filesystem::read_symlink(
      "/sys/dev/char/" + std::to_string(majorNumber) + ":" + std::to_string(minor(device)) + "/subsystem",
      error);
  return !error && subsystem.filename() == "tty";
}

}  // namespace

std::string PortDevicePath(const std::string& name) {
  return name.starts_with('/') ? name : "/dev/" + name;
}

SerialDeviceCheck CheckSerialDevice(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return SerialDeviceCheck::Absent;
  if (!S_ISCHR(info.st_mode)) return SerialDeviceCheck::NotSerial;
  if (ConsoleOrTerminal(info.st_rdev)) return SerialDeviceCheck::ConsoleOrTerminal;
  return TtyDevice(info.st_rdev) ? SerialDeviceCheck::Serial : SerialDeviceCheck::NotSerial;
}

}  // namespace quorlin
