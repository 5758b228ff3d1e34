#pragma once
// The connection file a simulator run writes into a program folder. A folder
// may belong to a real station: a ConfigFxz.ini that no simulator wrote is
// refused unless replacing was asked for, and then it is kept aside on disk
// and put back when the run ends.

#include <filesystem>
#include <string>
#include <vector>

namespace quorlin::sim {

class ConfigGuard {
 public:
  // Sets up the guard for folder; nothing is touched yet.
  explicit ConfigGuard(std::filesystem::path folder);
  ~ConfigGuard();
  ConfigGuard(const ConfigGuard&) = delete;
  ConfigGuard& operator=(const ConfigGuard&) = delete;

  // Writes the connection file listing ports. False with a reason when the
  // folder holds a file this run may not replace, or on a file error.
  bool Install(const std::vector<std::string>& ports, bool replaceForeign, std::string& error);
  // Removes our file and puts a replaced one back. Runs once; the destructor
  // calls it too. The reason when a replaced file could not be put back, so
  // that a station is told where its own file is; empty otherwise.
  std::string Restore();

  const std::filesystem::path& SavedPath() const { return saved_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path saved_;
  bool installed_ = false;
  bool movedAside_ = false;
};

// The first line of every connection file a simulator writes.
std::string SimConfigMarker();
// Whether the file at path was written by a simulator run (stale or live).
bool WrittenBySimulator(const std::filesystem::path& path);

}  // namespace quorlin::sim
