/*
 * Works out why a serial device may be unusable. CheckPortAccess tests causes in order and stops
 * at the first that applies: missing read and write permission, a lock file held by a live
 * process, another visible process with the device open, and finally a trial open that fails with
 * EBUSY. Every path goes through DeviceTree::At. A tree with a Root also judges whether a process
 * is alive from /proc under it.
 */
#include "link/port_access.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// Where serial port lock files ("LCK..ttyUSB0", the holder's process id on the
// first line) are kept.
constexpr const char* kLockFolders[] = {"/run/lock", "/var/lock", "/tmp"};
constexpr size_t kLineMaxBytes = 64;

std::string FirstLine(const fs::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  // Each line is capped at 64 bytes and loses trailing CR and spaces, so a lock file's pid line
  // that ends in a CR still parses.
  if (line.size() > kLineMaxBytes) line.resize(kLineMaxBytes);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string DescribeProcess(const DeviceTree& tree, long pid) {
  const std::string name = FirstLine(tree.At("/proc/" + std::to_string(pid) + "/comm"));
  return name.empty() ? std::to_string(pid) : std::to_string(pid) + " (" + name + ")";
}

bool ProcessAlive(const DeviceTree& tree, long pid) {
  if (pid <= 0) return false;
  if (!tree.Root.empty()) {
    std::error_code error;
    return fs::exists(tree.At("/proc/" + std::to_string(pid)), error);
  }
  // Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
  // user.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The live holder of the port's lock file, empty when none.
std::string LockHolder(const DeviceTree& tree, const std::string& device) {
  // For example, "/dev/ttyUSB0" gives "LCK..ttyUSB0".
  const std::string name = fs::path(device).filename().string();
  for (const char* folder : kLockFolders) {
    const std::string lock = tree.At(std::string(folder) + "/LCK.." + name);
    std::error_code error;
    if (!fs::exists(lock, error)) continue;
    // A first line that is not a number gives pid 0, which ProcessAlive rejects. Such a lock file,
    // like one naming a dead process, is passed over and the next folder is tried.
    const long pid = std::strtol(FirstLine(lock).c_str(), nullptr, 10);
    if (ProcessAlive(tree, pid)) return DescribeProcess(tree, pid);
  }
  return {};
}

// A process with the device open, from /proc/PID/fd; empty when none is
// visible (another user's processes are not).
std::string OpenHolder(const DeviceTree& tree, const std::string& device) {
  std::error_code error;
  for (const fs::directory_entry& process : fs::directory_iterator(tree.At("/proc"), error)) {
    const std::string pidText = process.path().filename().string();
    char* end = nullptr;
    const long pid = std::strtol(pidText.c_str(), &end, 10);
    // Non-numeric entries such as "self" are skipped, as is this process, so the program's own
    // open handle is never reported.
    if (pid <= 0 || *end != '\0' || pid == static_cast<long>(getpid())) continue;
    std::error_code fdError;
    for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
      std::error_code linkError;
      // The link target is compared with device as given, not with tree.At(device).
      if (fs::read_symlink(fd.path(), linkError).string() == device && !linkError)
        return DescribeProcess(tree, pid);
    }
  }
  return {};
}

std::string GroupOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  const group* entry = getgrgid(info.st_gid);
  return entry == nullptr ? std::to_string(info.st_gid) : entry->gr_name;
}

}  // namespace

PortAccessInfo CheckPortAccess(const DeviceTree& tree, const std::string& device) {
  const std::string path = tree.At(device);
  PortAccessInfo info;
  // Any failure other than EACCES, such as a missing device, falls through to the holder checks.
  if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
    info.Access = PortAccess::Permission;
    info.Group = GroupOf(path);
    return info;
  }
  info.Holder = LockHolder(tree, device);
  if (!info.Holder.empty()) {
    info.Access = PortAccess::Locked;
    return info;
  }
  info.Holder = OpenHolder(tree, device);
  if (!info.Holder.empty()) {
    info.Access = PortAccess::Busy;
    return info;
  }
  // Held exclusively by a process this user cannot see.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EBUSY) info.Access = PortAccess::Busy;
  if (fd >= 0) ::close(fd);
  return info;
}

const char* PortAccessName(PortAccess access) {
  switch (access) {
    case PortAccess::Ok:
      return "ok";
    case PortAccess::Permission:
      return "permission";
    case PortAccess::Locked:
      return "locked";
    case PortAccess::Busy:
      return "busy";
  }
  // This is returned for a value outside the enumerators.
  return "ok";
}

}  // namespace quorlin
