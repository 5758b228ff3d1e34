#pragma once
// The programmers' USB serial adapters on Linux: tty devices bound to the
// ftdi_sio, cp210x or ch341 kernel driver, the ones no other program holds,
// in physical order (by their /dev/serial/by-path links).

#include <string>
#include <vector>

#include "seams/device_tree.h"

namespace quorlin::platform {

// Device paths (inside the tree) of the ttys bound to an adapter driver, by
// their by-path links, then those without one by name (ttyUSB2 before ttyUSB10).
std::vector<std::string> ListAdapterPorts(const DeviceTree& tree);

// Whether the port can be opened exclusively right now; it is closed again
// at once.
bool IsPortFree(const std::string& path);

// The adapter ports that are free: the list used without a connection file.
std::vector<std::string> ListFreeSerialPorts(const DeviceTree& tree = {});

}  // namespace quorlin::platform
