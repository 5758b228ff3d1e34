// quorlin-cli ports [--json] [--program-dir DIR]: every serial port, its stable
// links, USB identity, driver, whether this user can open it and the channel
// it would get (by DIR/ConfigFxz.ini when given and present, else by the
// physical order of the programmers' adapters).
// quorlin-cli ports --write-config DIR: writes DIR/ConfigFxz.ini with the
// adapters found, by their by-path links in physical order, keeping an
// existing file aside as ConfigFxz.ini.saved.

#include <CLI/CLI.hpp>
#include <QJsonValue>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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

// Appended to the connection file's full path, so the copy kept aside sits next to it under the
// same name plus this suffix.
constexpr const char* kSavedSuffix = ".saved";

// The slot names a search would use: the connection file's, else the adapters in physical order.
std::vector<std::string> SlotNames(const DeviceTree& tree, const std::optional<std::string>& programDir) {
  // A --program-dir whose connection file is absent falls through to the adapter order, so ports
  // still get channels.
  if (programDir) {
    ConnectionFile file = ReadConnectionFile(*programDir + "/");
    if (file.Exists) return file.Ports;
  }
  std::vector<std::string> names;
  // Each adapter path from ListAdapterPorts goes through tree.SystemPath, and the list keeps the
  // order ListAdapterPorts gives.
  for (const std::string& path : platform::ListAdapterPorts(tree)) names.push_back(tree.SystemPath(path));
  return names;
}

// An empty field becomes JSON null rather than "", so a port without a by-path link or serial
// shows null in --json.
QJsonValue Text(const std::string& text) {
  return text.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(text));
}

// Text mode prints each port's line as soon as it is checked, while JSON mode collects them all
// and prints once at the end; there is no failure path, so this always returns kExitOk.
int ListPorts(const DeviceTree& tree, const std::optional<std::string>& programDir, bool json) {
  const std::vector<std::string> slotNames = SlotNames(tree, programDir);
  QJsonArray ports;
  for (const SerialPortInfo& port : ListSerialPorts(tree)) {
    const PortAccessInfo access = CheckPortAccess(tree, port.Device);
    // 0 means the device matches no slot name; it shows as "-" in text and null in JSON, and any
    // other value n shows as "Cn", e.g. 2 gives "C2".
    const int channel = SlotOfDevice(tree, slotNames, port.Device);
    if (!json) {
      // The temporary strings built for the channel and link columns live until the end of the
      // whole printf call, so their c_str() pointers stay valid while it prints.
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
  // With no ports this prints {"Ports": []}.
  if (json) PrintJson(QJsonObject{{"Ports", ports}});
  return kExitOk;
}

// Keeps only the listed serial ports that are also adapters, in the order ListSerialPorts gives
// them, and writes them as the connection file; an existing file is copied aside first.
int WriteConfig(const DeviceTree& tree, const std::string& dir) {
  std::error_code error;
  // The error_code overload makes a missing or unreadable path read as "not a folder" instead of
  // throwing.
  if (!fs::is_directory(dir, error)) return Fail("the program folder is not a folder: " + dir);
  std::vector<std::string> names;
  const std::vector<std::string> adapters = platform::ListAdapterPorts(tree);
  for (const SerialPortInfo& port : ListSerialPorts(tree)) {
    // The adapter list holds paths in the form tree.At gives, so each device is mapped the same
    // way before the lookup.
    const std::string device = tree.At(port.Device);
    if (std::find(adapters.begin(), adapters.end(), device) == adapters.end()) continue;
    // The by-path link is written when the port has one, else its plain device name.
    names.push_back(port.ByPath.empty() ? port.Device : port.ByPath);
  }
  // This check comes before the copy aside, so when no adapter is found the folder is left exactly
  // as it was.
  if (names.empty()) {
    std::fprintf(stderr, "quorlin-cli: no programmer adapter found: %s not written\n", kConnectionFileName);
    return kExitFailure;
  }
  const fs::path path = fs::path(dir) / kConnectionFileName;
  // An error while checking counts as "does not exist", so no copy is attempted.
  if (fs::exists(path, error)) {
    // A copy goes aside; the file itself is replaced only by a complete new one.
    const FileBytes old = ReadFileBytes(path.string());
    if (!old.Ok) return Fail("cannot keep " + path.string() + " aside: " + old.Error);
    // The copy is made before the new file is written; if it fails, the existing file is still
    // untouched.
    const std::string kept = WriteFileBytes(path.string() + kSavedSuffix, old.Bytes);
    if (!kept.empty()) return Fail("cannot keep " + path.string() + " aside: " + kept);
  }
  // WriteFileText returns an empty string on success and the reason otherwise.
  const std::string problem = WriteFileText(path.string(), ConnectionFileText("; quorlin-cli ports", names));
  if (!problem.empty()) return Fail(problem);
  // The names are echoed numbered from 1 in list order, e.g. two adapters print DEV1=... and
  // DEV2=....
  for (size_t i = 0; i < names.size(); ++i) std::printf("DEV%zu=%s\n", i + 1, names[i].c_str());
  return kExitOk;
}

}  // namespace

// The request lives in a shared_ptr because the callback runs after this function has returned;
// exitCode is captured by reference and must outlive the parse.
void AddPortsCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "ports",
      "List every serial port with its stable links, USB identity, driver, access and the channel it would "
      "get; or, with --write-config, write DIR/ConfigFxz.ini with the programmers' adapters in physical order");
  struct PortsRequest {
    bool Json = false;
    std::string ProgramDir;
    std::string WriteConfigDir;
  };
  auto request = std::make_shared<PortsRequest>();
  CLI::Option* json = command->add_flag("--json", request->Json, "Print the list as JSON");
  CLI::Option* programDir = command->add_option(
      "--program-dir", request->ProgramDir, "The program folder whose ConfigFxz.ini gives the channels");
  command
      ->add_option("--write-config", request->WriteConfigDir,
                   "Write DIR/ConfigFxz.ini from the adapters found (an existing file is kept aside as "
                   "ConfigFxz.ini.saved)")
      ->excludes(json)
      ->excludes(programDir);
  command->callback([request, programDir, &exitCode, command] {
    // QUORLIN_DEVICE_ROOT: a fake /dev and /sys tree, for tests.
    const char* root = std::getenv("QUORLIN_DEVICE_ROOT");
    // When the variable is unset, the tree gets an empty root.
    const DeviceTree tree{root == nullptr ? "" : root};
    // Tested by count rather than by an empty value, so --write-config "" still takes this branch
    // and fails on the folder check.
    if (command->count("--write-config") != 0) {
      exitCode = WriteConfig(tree, request->WriteConfigDir);
      return;
    }
    // Likewise, a given --program-dir counts even when empty, and then SlotNames tries to read its
    // connection file.
    const std::optional<std::string> dir =
        programDir->count() != 0 ? std::optional<std::string>(request->ProgramDir) : std::nullopt;
    exitCode = ListPorts(tree, dir, request->Json);
  });
}

}  // namespace quorlin::cli
