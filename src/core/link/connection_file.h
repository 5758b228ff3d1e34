#pragma once
// ConfigFxz.ini in the program folder: when it exists, it alone names the
// programmers' ports, one DEVn= line each, in file order.
//
//   ; any title lines
//   [Connection]
//   TOTDEV=2
//   DEV1=COM7          (a COM name: upper-cased, as on Windows)
//   DEV2=/dev/ttyUSB0  (anything else: taken as written)

#include <string>
#include <string_view>
#include <vector>

namespace quorlin {

inline constexpr const char* kConnectionFileName = "ConfigFxz.ini";
inline constexpr const char* kConnectionSection = "[Connection]";
// Far more than ten DEV lines ever need; a larger file is refused.
inline constexpr size_t kConnectionFileMaxBytes = 64 * 1024;

// The port names listed after the section header, in file order. The header
// may stand on any line, the first included. Without it the list is empty.
std::vector<std::string> ParseConnectionText(std::string_view text);

struct ConnectionFile {
  bool Exists = false;
  std::vector<std::string> Ports;
  std::string Error;  // set when the file exists but cannot be used
  // One line per port path left out because no serial port can be opened by it
  // (a NUL byte or text that is not UTF-8).
  std::vector<std::string> Refused;
};

ConnectionFile ReadConnectionFile(const std::string& programDir);

// The text of a connection file listing ports, one DEVn= line each (CR LF
// line ends), after the title line.
std::string ConnectionFileText(const std::string& titleLine, const std::vector<std::string>& ports);

}  // namespace quorlin
