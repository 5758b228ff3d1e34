#pragma once
// The programmers' USB serial adapters on Linux: tty devices bound to the
// ftdi_sio or cp210x kernel driver (vendors 0x0403 and 0x10C4), the ones no
// other program holds, in name order.

#include <string>
#include <vector>

namespace quorlin::platform {

inline constexpr const char* kSysClassTty = "/sys/class/tty";

// Device paths (devDir/name) of the ttys under sysClassTty bound to an
// adapter driver, in name order (ttyUSB2 before ttyUSB10).
std::vector<std::string> ListAdapterPorts(const std::string& sysClassTty = kSysClassTty,
                                          const std::string& devDir = "/dev");

// Whether the port can be opened exclusively right now; it is closed again
// at once.
bool IsPortFree(const std::string& path);

// The adapter ports that are free: the list used without a connection file.
std::vector<std::string> ListFreeSerialPorts(const std::string& sysClassTty, const std::string& devDir);
inline std::vector<std::string> ListFreeSerialPorts() {
  return ListFreeSerialPorts(kSysClassTty, "/dev");
}

}  // namespace quorlin::platform
