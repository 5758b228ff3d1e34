#include "image/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quorlin {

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
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return "Cannot create file " + path + ": " + std::strerror(errno);
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  std::error_code error;
  if (written && closed) std::filesystem::rename(temporary, path, error);
  if (written && closed && !error) return "";
  std::error_code ignored;
  std::filesystem::remove(temporary, ignored);
  const std::string reason = error ? error.message() : std::strerror(!written ? writeError : closeError);
  return "Cannot write file " + path + ": " + reason;
}

}  // namespace quorlin
