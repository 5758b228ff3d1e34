#pragma once
// Whether this user can open a serial port now, and if not, why: the device's
// permissions (the group to join), another program's lock file, or another
// program holding the port open.

#include <string>

#include "seams/device_tree.h"

namespace quorlin {

enum class PortAccess { Ok, Permission, Locked, Busy };

struct PortAccessInfo {
  PortAccess Access = PortAccess::Ok;
  std::string Group;   // the device's group, to join, for Permission
  std::string Holder;  // "PID (name)" of the program that has it, where known
};

// device is a system path (/dev/ttyUSB0). A port that nothing holds may be
// opened for a moment to learn whether another program holds it exclusively.
PortAccessInfo CheckPortAccess(const DeviceTree& tree, const std::string& device);

// "ok", "permission", "locked", "busy".
const char* PortAccessName(PortAccess access);

}  // namespace quorlin
