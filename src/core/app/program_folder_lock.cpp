/*
 * Lets one process at a time hold a program folder through a non-blocking exclusive flock on the
 * lock file, kept open in fd_ until the object is destroyed. Take opens or creates the file, and
 * falls back to read-only when writing is refused. Once it holds the lock it writes this process's
 * pid into the file, so that a later contender that fails the flock can name the holder through
 * Holder, which also reads /proc/<pid>/comm.
 */
#include "app/program_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

#include "state/context.h"

namespace quorlin {
namespace {

constexpr size_t kPidTextMax = 32;

// The pid the holder wrote into the lock file, and its program name when it
// still runs; empty when the file names none.
std::string Holder(int fd) {
  char text[kPidTextMax] = {};
  // At most 31 bytes are read from offset 0, so the zero-filled buffer stays terminated; pread
  // leaves the shared file offset untouched.
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return "";
  std::string pid(text, static_cast<size_t>(n));
  // Trailing blanks and line ends are cut. A text made only of them becomes empty, because
  // find_last_not_of then gives npos and npos + 1 wraps to 0.
  pid.erase(pid.find_last_not_of(" \r\n") + 1);
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return "";
  std::string name;
  // A process that has ended has no comm file, so only the number comes back, as "1234"; a running
  // one gives "1234 (name)".
  std::getline(std::ifstream("/proc/" + pid + "/comm"), name);
  return name.empty() ? pid : pid + " (" + name + ")";
}

void WriteOwnPid(int fd) {
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Truncating first keeps a shorter pid from leaving behind the trailing digits of a longer one
  // written earlier.
  if (::ftruncate(fd, 0) != 0) return;
  [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
}

}  // namespace

ProgramFolderLock::~ProgramFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool ProgramFolderLock::Take(const Context& ctx, const std::string& dir, std::string& error) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += kFolderLockFileName;
  // Never through a link: the lock file is rewritten with this process's id.
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
  const bool writable = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    fd = ::open(path.c_str(), O_RDONLY | flags);
    // When neither a writable nor a readable file can be had, Take succeeds without any lock and
    // fd_ stays -1.
    if (fd < 0 && (errno == ENOENT || errno == EACCES)) return true;
  }
  if (fd < 0) {
    const std::string reason = std::strerror(errno);
    error = FormatText(ctx, TextId::FolderLockFailed, dir.c_str(), reason.c_str());
    return false;
  }
  // LOCK_NB makes a held lock fail at once instead of waiting for its holder to end.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const std::string holder = Holder(fd);
    ::close(fd);
    const std::string who = holder.empty() ? PickText(ctx, TextId::AnotherProcess)
                                           : FormatText(ctx, TextId::ProcessNamed, holder.c_str());
    error = FormatText(ctx, TextId::FolderInUse, dir.c_str(), who.c_str());
    return false;
  }
  if (writable) WriteOwnPid(fd);
  fd_ = fd;
  return true;
}

}  // namespace quorlin
