#include "image/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace quorlin
