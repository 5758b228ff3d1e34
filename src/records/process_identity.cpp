#include "process_identity.h"

#include <unistd.h>

#include <QString>
#include <QSysInfo>
#include <fstream>
#include <sstream>

namespace quorlin::records {
namespace {

std::string BootId() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(file, id);
  return id;
}

// The process's start time in clock ticks since boot (field 22 of its stat
// line); the name before it may hold spaces and parentheses, so fields are
// counted from the last ')'.
std::string StartTicks(long long pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return {};
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int k = 3; k <= 22; ++k)
    if (!(fields >> field)) return {};
  return field;
}

}  // namespace

std::string ProcessKeyOf(long long pid) {
  const std::string ticks = StartTicks(pid);
  return ticks.empty() ? std::string() : BootId() + "/" + ticks;
}

ProcessIdentity ThisProcess() {
  const long long pid = static_cast<long long>(getpid());
  return {QSysInfo::machineHostName().toStdString(), pid, ProcessKeyOf(pid)};
}

}  // namespace quorlin::records
