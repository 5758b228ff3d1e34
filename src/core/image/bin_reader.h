#pragma once
// The raw binary reader: the .BIN object file, and any file read whole into
// a buffer (file checksum, region files, driver and firmware files).

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace quorlin {

// No file is read beyond its first MiB.
inline constexpr size_t kBinReadLimit = 0x100000;

struct BinReadResult {
  std::string Error;      // empty unless the file could not be opened or read
  size_t BytesRead = 0;   // placed at destination[0 .. BytesRead - 1]
  uint32_t Sum = 0;       // sum of the bytes read, when asked for
  bool MoreData = false;  // the file holds more than was read (cut at 1 MiB or at the destination's end)
};

// Reads at most min(kBinReadLimit, destination size) bytes into destination
// from its first byte. A failed read keeps what was read before it.
[[nodiscard]] BinReadResult LoadBinFile(const std::string& path, std::span<uint8_t> destination,
                                        bool withSum);
[[nodiscard]] BinReadResult ReadBinStream(std::FILE* file, const std::string& name,
                                          std::span<uint8_t> destination, bool withSum);

}  // namespace quorlin
