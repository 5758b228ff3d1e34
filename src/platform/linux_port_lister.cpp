/*
 * Lists the programmers' serial adapters and keeps those that can be opened. ListAdapterPorts
 * filters ListSerialPorts by kernel driver and maps each match to its path in the device tree.
 * ListFreeSerialPorts then drops any path that IsPortFree cannot open.
 */
#include "linux_port_lister.h"

#include <QSerialPort>
#include <algorithm>

#include "link/serial_ports.h"
#include "qt_serial_port.h"

namespace quorlin::platform {
namespace {

// A port counts only when its Driver equals one of these names exactly. The result keeps the order
// ListSerialPorts gave, whatever the order here.
constexpr const char* kAdapterDrivers[] = {"ftdi_sio", "cp210x", "ch341"};

}  // namespace

std::vector<std::string> ListAdapterPorts(const DeviceTree& tree) {
  std::vector<std::string> paths;
  for (const SerialPortInfo& port : ListSerialPorts(tree))
    if (std::ranges::find(kAdapterDrivers, port.Driver) != std::end(kAdapterDrivers))
      paths.push_back(tree.At(port.Device));
  return paths;
}

bool IsPortFree(const std::string& path) {
  QSerialPort port;
  port.setPortName(CanonicalPortPath(path));
  // Any refused open counts as not free, whatever the reason.
  if (!port.open(QIODevice::ReadWrite)) return false;
  port.close();
  return true;
}

std::vector<std::string> ListFreeSerialPorts(const DeviceTree& tree) {
  std::vector<std::string> ports = ListAdapterPorts(tree);
  std::erase_if(ports, [](const std::string& path) { return !IsPortFree(path); });
  return ports;
}

}  // namespace quorlin::platform
