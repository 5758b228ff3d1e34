#include "linux_port_lister.h"

#include <QSerialPort>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "qt_serial_port.h"

namespace quorlin::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAdapterDrivers[] = {"ftdi_sio", "cp210x"};

std::string DriverOf(const fs::path& ttyEntry) {
  std::error_code error;
  const fs::path driver = fs::canonical(ttyEntry / "device" / "driver", error);
  return error ? std::string() : driver.filename().string();
}

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The run of digits at text[at], without leading zeros; at moves past it.
std::string_view DigitRun(const std::string& text, size_t& at) {
  const size_t begin = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  std::string_view run(text.data() + begin, at - begin);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

// ttyUSB2 before ttyUSB10: runs of digits compare by value.
bool NameOrder(const std::string& a, const std::string& b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::string_view x = DigitRun(a, i);
      const std::string_view y = DigitRun(b, j);
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<std::string> ListAdapterPorts(const std::string& sysClassTty, const std::string& devDir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(sysClassTty, error)) {
    const std::string driver = DriverOf(entry.path());
    if (std::ranges::find(kAdapterDrivers, driver) != std::end(kAdapterDrivers))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end(), NameOrder);
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(devDir + "/" + name);
  return paths;
}

bool IsPortFree(const std::string& path) {
  QSerialPort port;
  port.setPortName(CanonicalPortPath(path));
  if (!port.open(QIODevice::ReadWrite)) return false;
  port.close();
  return true;
}

std::vector<std::string> ListFreeSerialPorts(const std::string& sysClassTty, const std::string& devDir) {
  std::vector<std::string> ports = ListAdapterPorts(sysClassTty, devDir);
  std::erase_if(ports, [](const std::string& path) { return !IsPortFree(path); });
  return ports;
}

}  // namespace quorlin::platform
