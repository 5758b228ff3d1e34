#include "image/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorlin {
namespace {

// Names tried for a temporary file before giving up: each is taken only when
// no file of that name exists yet.
constexpr int kTemporaryNameTries = 100;

std::string WriteFailure(const std::string& path, int error) {
  return "Cannot write file " + path + ": " + std::strerror(error);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside path, created exclusively: a name already taken, by a
// symlink above all, is never opened but passed over. Returns its descriptor
// (and its name in temporary), or -1 with errno set.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary = path + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

// Makes the rename itself lasting; a folder that cannot be synced changes
// nothing that was written.
void SyncFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileBytes ReadFileBytes(const std::string& path, size_t maxBytes) {
  FileBytes result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    result.Error = "Cannot open file " + path + ": " + std::strerror(errno);
    return result;
  }
  uint8_t chunk[65536];
  while (result.Bytes.size() < maxBytes) {
    const size_t want = std::min(sizeof chunk, maxBytes - result.Bytes.size());
    const size_t got = std::fread(chunk, 1, want, file);
    result.Bytes.insert(result.Bytes.end(), chunk, chunk + got);
    if (got < want) break;
  }
  if (std::ferror(file)) {
    result.Error = "Cannot read file " + path + ": " + std::strerror(errno);
    result.Bytes.clear();
  } else {
    result.Ok = true;
  }
  std::fclose(file);
  return result;
}

std::string WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  // Only a regular file is replaced: a symlink, a device or a folder under the
  // name would be lost or written through, and a read-only file is the
  // operator's wish to keep it.
  struct stat target {};
  const bool replacing = ::lstat(path.c_str(), &target) == 0;
  if (replacing && !S_ISREG(target.st_mode))
    return WriteFailure(path, S_ISDIR(target.st_mode) ? EISDIR : S_ISLNK(target.st_mode) ? ELOOP : ENOTSUP);
  if (replacing && (target.st_mode & 0222) == 0) return WriteFailure(path, EACCES);
  if (replacing && ::access(path.c_str(), W_OK) != 0) return WriteFailure(path, errno);

  std::string temporary;
  const int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) return "Cannot create file " + path + ": " + std::strerror(errno);
  // The new file keeps the old one's permissions.
  bool ok =
      (!replacing || ::fchmod(fd, target.st_mode & 0777) == 0) && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return WriteFailure(path, error);
  }
  SyncFolder(path);
  return "";
}

std::string WriteFileText(const std::string& path, std::string_view text) {
  return WriteFileBytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace quorlin
