#pragma once
// The serial ports of the system as /dev and /sys describe them: device,
// stable links (by-path: the physical socket, by-id: the adapter's serial
// number), USB identity and driver. A slot named by a stable link keeps its
// socket across reboots and replugs, where ttyUSB numbers follow plug order.

#include <string>
#include <vector>

#include "seams/device_tree.h"

namespace quorlin {

inline constexpr const char* kByPathFolder = "/dev/serial/by-path";
inline constexpr const char* kByIdFolder = "/dev/serial/by-id";

struct SerialPortInfo {
  std::string Device;  // /dev/ttyUSB0
  std::string ByPath;  // /dev/serial/by-path/..., empty when udev made none
  std::string ById;    // /dev/serial/by-id/..., empty when udev made none
  std::string Vendor;  // USB vendor and product ids (hex, as the kernel shows them), empty off USB
  std::string Product;
  std::string Serial;  // the adapter's USB serial number, empty when it has none
  std::string Driver;  // the kernel driver bound to the port
};

// Every serial port with a device behind it (a UART that the kernel found no
// chip for is left out), in physical order: by their by-path links, then the
// ports without one by name (ttyUSB2 before ttyUSB10).
std::vector<SerialPortInfo> ListSerialPorts(const DeviceTree& tree);

// The device path (/dev/NAME) a port name leads to now, links followed inside
// the tree; empty when it leads nowhere.
std::string ResolvePortDevice(const DeviceTree& tree, const std::string& portName);

// The channel (1 to 10) whose slot name, of slotNames in slot order, leads to
// device now; 0 for none.
int SlotOfDevice(const DeviceTree& tree, const std::vector<std::string>& slotNames, const std::string& device);

// A name under /dev/serial/by-path or /dev/serial/by-id: it names a socket or
// an adapter, which may be absent right now.
bool IsStableLinkName(const std::string& portName);

// Text order in which runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b);

}  // namespace quorlin
