/*
 * Fills a caller's buffer from the start of a file, stopping at kBinReadLimit or at the buffer's
 * size, whichever is smaller. LoadBinFile opens the path in binary mode and hands the stream to
 * ReadBinStream, which reads the bytes, builds any error text, probes for further data and can sum
 * the bytes; then LoadBinFile closes the file. A failed open returns only an error text and zero
 * bytes read.
 */
#include "image/bin_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorlin {

BinReadResult ReadBinStream(std::FILE* file, const std::string& name, std::span<uint8_t> destination,
                            bool withSum) {
  BinReadResult result;
  // Example: a 4096-byte destination caps the read at 4096 bytes although kBinReadLimit is 1 MiB.
  const size_t limit = std::min(kBinReadLimit, destination.size());
  while (result.BytesRead < limit) {
    const size_t got = std::fread(destination.data() + result.BytesRead, 1, limit - result.BytesRead, file);
    // fread may return short counts, so the loop repeats until a call yields zero bytes, which
    // means end of file or an error.
    if (got == 0) break;
    result.BytesRead += got;
  }
  if (std::ferror(file)) {
    result.Error = "Cannot read file " + name + ": " + std::strerror(errno);
  } else if (result.BytesRead == limit) {
    // Only a read that filled the limit can leave bytes behind; one more byte is taken to tell a
    // file of exactly limit bytes from a longer one.
    result.MoreData = std::fgetc(file) != EOF;
  }
  if (withSum) {
    uint32_t sum = 0;
    // The sum wraps modulo 2^32 and covers the bytes read even when an error was recorded.
    for (size_t i = 0; i < result.BytesRead; ++i) sum += destination[i];
    result.Sum = sum;
  }
  return result;
}

BinReadResult LoadBinFile(const std::string& path, std::span<uint8_t> destination, bool withSum) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    BinReadResult failed;
    failed.Error = "Cannot open file " + path + ": " + std::strerror(errno);
    return failed;
  }
  BinReadResult result = ReadBinStream(file, path, destination, withSum);
  std::fclose(file);
  return result;
}

}  // namespace quorlin
