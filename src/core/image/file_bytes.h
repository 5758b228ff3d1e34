#pragma once
// Reading a whole file into memory with a clear reason when it fails.

#include <cstdint>
#include <string>
#include <vector>

namespace quorlin {

struct FileBytes {
  bool Ok = false;
  std::vector<uint8_t> Bytes;
  std::string Error;  // the reason, naming the file, when !Ok
};

// Reads at most maxBytes bytes (the whole file when it is smaller).
FileBytes ReadFileBytes(const std::string& path, size_t maxBytes = SIZE_MAX);

}  // namespace quorlin
