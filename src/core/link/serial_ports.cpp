/*
 * Builds the system's serial port list from /sys/class/tty and the udev link folders, reading
 * every path through a DeviceTree so they can sit under another root. ListSerialPorts keeps each
 * tty that has a device and is not an empty UART slot, reads its driver, and climbs from the
 * device to find its USB ids and serial number. FindLinks then fills ByPath and ById from the link
 * folders, and the list is sorted. NaturalLess gives the digit-aware order used for links and
 * device names, and ResolvePortDevice maps a slot name to its current device for SlotOfDevice.
 */
#include "link/serial_ports.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "link/serial_device.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// From a tty's device up to the USB device that carries idVendor: the usb-serial
// port, its interface, the device.
constexpr int kUsbDeviceLevels = 4;
constexpr size_t kAttributeMaxBytes = 256;
// SlotOfDevice looks only at the first ten slot names, matching channels 1 to 10.
constexpr size_t kMaxSlots = 10;

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The run of digits at text[at], without leading zeros; at moves past it.
std::string_view DigitRun(const std::string& text, size_t& at) {
  const size_t begin = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  // Leading zeros are dropped so "007" and "7" compare equal, while a run of only zeros keeps one
  // "0".
  std::string_view run(text.data() + begin, at - begin);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

// A sysfs attribute's first line, bounded.
std::string ReadAttribute(const fs::path& path) {
  std::ifstream file(path);
  std::string line;
  if (!file) return line;
  std::getline(file, line);
  // The line is cut to 256 bytes, then trailing white space goes, so "1a86 \r" reads as "1a86".
  if (line.size() > kAttributeMaxBytes) line.resize(kAttributeMaxBytes);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

// Gives an empty text when the path cannot be resolved, such as a broken link or a missing file.
std::string CanonicalInTree(const fs::path& path) {
  std::error_code error;
  const fs::path canonical = fs::canonical(path, error);
  return error ? std::string() : canonical.string();
}

void ReadUsbIdentity(const DeviceTree& tree, const fs::path& ttyEntry, SerialPortInfo& port) {
  const std::string device = CanonicalInTree(ttyEntry / "device");
  if (device.empty()) return;
  fs::path at = device;
  // The climb stops at the tree's root, which is resolved the same way as the device path so the
  // two can compare.
  const fs::path root = tree.Root.empty() ? fs::path("/") : fs::path(CanonicalInTree(tree.Root));
  // At most four levels are looked at. The first folder holding idVendor supplies vendor, product
  // and serial; when none does, the three stay empty.
  for (int level = 0; level < kUsbDeviceLevels && at != root && at.has_parent_path(); ++level) {
    std::error_code error;
    if (fs::exists(at / "idVendor", error)) {
      port.Vendor = ReadAttribute(at / "idVendor");
      port.Product = ReadAttribute(at / "idProduct");
      port.Serial = ReadAttribute(at / "serial");
      return;
    }
    at = at.parent_path();
  }
}

// A serial8250 slot that no UART answered: the kernel lists it with type 0.
bool EmptyUartSlot(const fs::path& ttyEntry) {
  return ReadAttribute(ttyEntry / "type") == "0";
}

// The device a udev link names: its target, read as written (udev makes one
// relative hop to the tty).
std::string LinkTarget(const std::string& folder, const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  if (error) return {};
  // A relative target such as ../../ttyUSB0 under /dev/serial/by-id becomes /dev/ttyUSB0.
  return target.is_absolute() ? target.string() : (fs::path(folder) / target).lexically_normal().string();
}

// Sets member to the first link of folder (in natural order) that leads to each port's device.
void FindLinks(const DeviceTree& tree, const char* folder, std::vector<SerialPortInfo>& ports,
               std::string SerialPortInfo::*member) {
  std::vector<std::string> links;
  std::error_code error;
  // A missing folder leaves the list empty through error rather than throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(tree.At(folder), error))
    links.push_back(std::string(folder) + "/" + entry.path().filename().string());
  // Sorted first so that, when several links lead to one device, the lowest in natural order wins.
  std::sort(links.begin(), links.end(), NaturalLess);
  for (const std::string& link : links) {
    // The target is resolved against the plain folder name, so it compares with Device, which is
    // always /dev/NAME.
    const std::string device = LinkTarget(folder, tree.At(link));
    for (SerialPortInfo& port : ports)
      if (port.Device == device && (port.*member).empty()) port.*member = link;
  }
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // Digit runs compare by value: after leading zeros, a shorter run is smaller, so "ttyUSB2"
    // sorts before "ttyUSB10".
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::string_view x = DigitRun(a, i);
      const std::string_view y = DigitRun(b, j);
      if (x.size() != y.size()) return x.size() < y.size();
      // Equal runs, such as "07" and "7", move on to the characters that follow.
      if (x != y) return x < y;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // When one text runs out, the one with less left comes first, so a prefix sorts before its
  // extensions and equal texts give false.
  return a.size() - i < b.size() - j;
}

bool IsStableLinkName(const std::string& portName) {
  return portName.starts_with(std::string(kByPathFolder) + "/") ||
         portName.starts_with(std::string(kByIdFolder) + "/");
}

std::string ResolvePortDevice(const DeviceTree& tree, const std::string& portName) {
  const std::string canonical = CanonicalInTree(tree.At(PortDevicePath(portName)));
  // Without a separate root, the canonical path already is the system path.
  if (canonical.empty() || tree.Root.empty()) return canonical;
  // The tree's own canonical root: a temporary folder may itself sit behind a link.
  const DeviceTree canonicalTree{CanonicalInTree(tree.Root)};
  return canonicalTree.SystemPath(canonical);
}

int SlotOfDevice(const DeviceTree& tree, const std::vector<std::string>& slotNames, const std::string& device) {
  for (size_t k = 0; k < slotNames.size() && k < kMaxSlots; ++k)
    if (ResolvePortDevice(tree, slotNames[k]) == device) return static_cast<int>(k) + 1;
  return 0;
}

std::vector<SerialPortInfo> ListSerialPorts(const DeviceTree& tree) {
  std::vector<SerialPortInfo> ports;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(tree.At("/sys/class/tty"), error)) {
    std::error_code missing;
    // Ttys without a device link, and serial8250 slots of type 0, are left out.
    if (!fs::exists(entry.path() / "device", missing) || EmptyUartSlot(entry.path())) continue;
    SerialPortInfo port;
    port.Device = "/dev/" + entry.path().filename().string();
    // The driver is the last part of the resolved driver link, and empty when that link cannot be
    // resolved.
    port.Driver = fs::path(CanonicalInTree(entry.path() / "device" / "driver")).filename().string();
    ReadUsbIdentity(tree, entry.path(), port);
    ports.push_back(std::move(port));
  }
  FindLinks(tree, kByPathFolder, ports, &SerialPortInfo::ByPath);
  FindLinks(tree, kByIdFolder, ports, &SerialPortInfo::ById);
  std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
    // Ports with a by-path link come first, in the order of that link; the rest follow by device
    // name.
    if (a.ByPath.empty() != b.ByPath.empty()) return !a.ByPath.empty();
    return a.ByPath.empty() ? NaturalLess(a.Device, b.Device) : NaturalLess(a.ByPath, b.ByPath);
  });
  return ports;
}

}  // namespace quorlin
