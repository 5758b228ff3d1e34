#pragma once
// Whether a port path may lead to a programmer: only a serial line may be
// opened and sent an identity request, never this computer's console or a
// terminal, nor a file or another kind of device that a connection file names.

#include <string>

namespace quorlin {

enum class SerialDeviceCheck {
  Serial,             // a serial (tty) character device, a pseudo-terminal included
  Absent,             // nothing reachable under the path: opening it says why
  NotSerial,          // a file, a folder or a device that is no serial line
  ConsoleOrTerminal,  // /dev/console, /dev/tty, a virtual console /dev/ttyN or /dev/ptmx
};

// The device path a port name stands for: a path as written, a bare name (COM7, ttyUSB0) under /dev.
std::string PortDevicePath(const std::string& name);

// Judged by the device the path leads to, symlinks followed, so another name
// for the console is refused as the console is.
SerialDeviceCheck CheckSerialDevice(const std::string& path);

}  // namespace quorlin
