#pragma once
// Where the system's device and kernel folders are: / on a station, a small
// fake tree (dev/, sys/, proc/, run/lock/) in tests. Every look at /dev, /sys
// and /proc for serial ports goes through one of these.

#include <string>

namespace quorlin {

struct DeviceTree {
  std::string Root;  // empty: the real system

  // The path of an absolute system path inside this tree.
  std::string At(const std::string& systemPath) const { return Root + systemPath; }
  // The system path of a path inside this tree (a link target read there).
  std::string SystemPath(const std::string& treePath) const {
    return !Root.empty() && treePath.starts_with(Root) ? treePath.substr(Root.size()) : treePath;
  }
};

}  // namespace quorlin
