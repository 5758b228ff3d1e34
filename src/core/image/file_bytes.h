#pragma once
// Reading a whole file into memory, and replacing one safely, with a clear reason when it fails.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

struct FileBytes {
  bool Ok = false;
  std::vector<uint8_t> Bytes;
  std::string Error;  // the reason, naming the file, when !Ok
};

// Reads at most maxBytes bytes (the whole file when it is smaller).
FileBytes ReadFileBytes(const std::string& path, size_t maxBytes = SIZE_MAX);

// Creates or replaces the file with the bytes. The bytes go to a new temporary
// file created exclusively beside it, flushed to the disk and renamed over the
// name when complete, so a failed write (a full disk) never costs the older
// file. A read-only file, a symlink, a folder or a device under the name is
// refused, not replaced. Returns an empty text, or the reason naming the file.
std::string WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);
// The same for a text.
std::string WriteFileText(const std::string& path, std::string_view text);

}  // namespace quorlin
