// quorlin-cli ports [--json] [--program-dir DIR]: every serial port, its stable
// links, USB identity, driver, whether this user can open it and the channel
// it would get (by DIR/ConfigFxz.ini when given and present, else by the
// physical order of the programmers' adapters).
// quorlin-cli ports --write-config DIR: writes DIR/ConfigFxz.ini with the
// adapters found, by their by-path links in physical order, keeping an
// existing file aside as ConfigFxz.ini.saved.

#include <QJsonValue>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli_support.h"
#include "commands.h"
#include "image/file_bytes.h"
#include "link/connection_file.h"
#include "link/port_access.h"
#include "link/serial_ports.h"
#include "linux_port_lister.h"

namespace quorlin::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: quorlin-cli ports [--json] [--program-dir DIR] | ports --write-config DIR";
constexpr const char* kSavedSuffix = ".saved";

// The slot names a search would use: the connection file's, else the adapters in physical order.
std::vector<std::string> SlotNames(const DeviceTree& tree, const std::optional<std::string>& programDir) {
  if (programDir) {
    ConnectionFile file = ReadConnectionFile(*programDir + "/");
    if (file.Exists) return file.Ports;
  }
  std::vector<std::string> names;
  for (const std::string& path : platform::ListAdapterPorts(tree)) names.push_back(tree.SystemPath(path));
  return names;
}

QJsonValue Text(const std::string& text) {
  return text.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(text));
}

int ListPorts(const DeviceTree& tree, const std::optional<std::string>& programDir, bool json) {
  const std::vector<std::string> slotNames = SlotNames(tree, programDir);
  QJsonArray ports;
  for (const SerialPortInfo& port : ListSerialPorts(tree)) {
    const PortAccessInfo access = CheckPortAccess(tree, port.Device);
    const int channel = SlotOfDevice(tree, slotNames, port.Device);
    if (!json) {
      std::printf("%-14s %-8s %-6s %s%s\n", port.Device.c_str(), PortAccessName(access.Access),
                  channel == 0 ? "-" : ("C" + std::to_string(channel)).c_str(), port.Driver.c_str(),
                  port.ByPath.empty() ? "" : ("  " + port.ByPath).c_str());
      continue;
    }
    QJsonObject entry{{"Device", Text(port.Device)},
                      {"ByPath", Text(port.ByPath)},
                      {"ById", Text(port.ById)},
                      {"Vendor", Text(port.Vendor)},
                      {"Product", Text(port.Product)},
                      {"Serial", Text(port.Serial)},
                      {"Driver", Text(port.Driver)},
                      {"Access", PortAccessName(access.Access)},
                      {"Group", Text(access.Group)},
                      {"Holder", Text(access.Holder)},
                      {"Channel", channel == 0 ? QJsonValue() : QJsonValue(channel)}};
    ports.append(entry);
  }
  if (json) PrintJson(QJsonObject{{"Ports", ports}});
  return kExitOk;
}

int WriteConfig(const DeviceTree& tree, const std::string& dir) {
  std::error_code error;
  if (!fs::is_directory(dir, error)) return Fail("the program folder is not a folder: " + dir);
  std::vector<std::string> names;
  const std::vector<std::string> adapters = platform::ListAdapterPorts(tree);
  for (const SerialPortInfo& port : ListSerialPorts(tree)) {
    const std::string device = tree.At(port.Device);
    if (std::find(adapters.begin(), adapters.end(), device) == adapters.end()) continue;
    names.push_back(port.ByPath.empty() ? port.Device : port.ByPath);
  }
  if (names.empty()) {
    std::fprintf(stderr, "quorlin-cli: no programmer adapter found: %s not written\n", kConnectionFileName);
    return kExitFailure;
  }
  const fs::path path = fs::path(dir) / kConnectionFileName;
  if (fs::exists(path, error)) {
    fs::rename(path, path.string() + kSavedSuffix, error);
    if (error) return Fail("cannot keep " + path.string() + " aside: " + error.message());
  }
  const std::string problem = WriteFileText(path.string(), ConnectionFileText("; quorlin-cli ports", names));
  if (!problem.empty()) return Fail(problem);
  for (size_t i = 0; i < names.size(); ++i) std::printf("DEV%zu=%s\n", i + 1, names[i].c_str());
  return kExitOk;
}

}  // namespace

int RunPorts(const Arguments& arguments) {
  Arguments args = arguments;
  std::string error;
  const bool json = TakeFlag(args, "--json");
  const auto programDir = TakeOption(args, "--program-dir", error);
  const auto writeConfig = TakeOption(args, "--write-config", error);
  if (!error.empty()) return Fail(error);
  if (!args.empty() || (writeConfig && (json || programDir))) return Fail(kUsage);
  // QUORLIN_DEVICE_ROOT: a fake /dev and /sys tree, for tests.
  const char* root = std::getenv("QUORLIN_DEVICE_ROOT");
  const DeviceTree tree{root == nullptr ? "" : root};
  return writeConfig ? WriteConfig(tree, *writeConfig) : ListPorts(tree, programDir, json);
}

}  // namespace quorlin::cli
