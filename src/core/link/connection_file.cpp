/*
 * Reads and writes the connection file that lists the programmers' ports. ReadConnectionFile
 * checks that the file exists, reads it under a size cap, passes the text to ParseConnectionText
 * and sorts the resulting ports into usable and refused ones. ConnectionFileText writes the same
 * layout, so its output parses back to the same list.
 */
#include "link/connection_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "image/file_bytes.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The port of a DEV line. A COM name keeps the Windows reading (the line from
// its first C, upper-cased); any other value, a device path, is kept as
// written, case and all.
std::string PortOfDevLine(std::string_view line) {
  // Example: for "dev1 = com7", the value "com7" starts with COM once upper-cased, so the result
  // is "COM7", taken from the first C of the upper-cased line. A line without '=' also goes this
  // way.
  const std::string upper = ToUpper(line);
  const size_t equals = line.find('=');
  if (equals != std::string_view::npos) {
    const std::string_view value = TrimSpaces(line.substr(equals + 1));
    if (!StartsWith(ToUpper(value), "COM")) return std::string(value);
  }
  const size_t c = upper.find('C');
  return c == std::string::npos ? std::string() : upper.substr(c);
}

}  // namespace

std::vector<std::string> ParseConnectionText(std::string_view text) {
  // These three bytes are dropped before any line is compared, so a header on the very first line
  // still matches exactly.
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> ports;
  bool inSection = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Lines are skipped until one equals the section header exactly. From then on every later line
    // is examined, whatever follows it.
    if (!inSection) {
      inSection = line == kConnectionSection;
      continue;
    }
    const std::string upper = ToUpper(line);
    if (StartsWith(upper, "TOTDEV")) continue;  // the count comes from the DEV lines
    if (!StartsWith(upper, "DEV")) continue;
    std::string port = PortOfDevLine(line);
    if (!port.empty()) ports.push_back(std::move(port));
  }
  return ports;
}

ConnectionFile ReadConnectionFile(const std::string& programDir) {
  ConnectionFile result;
  // programDir is joined without a separator, so it must already end in one.
  const std::string path = programDir + kConnectionFileName;
  std::error_code error;
  // An error while checking counts as a missing file, and then neither ports nor Error are
  // reported.
  result.Exists = std::filesystem::exists(path, error);
  if (!result.Exists) return result;
  // Reading one byte past the cap is what tells an oversized file apart from one of exactly
  // kConnectionFileMaxBytes bytes.
  const FileBytes file = ReadFileBytes(path, kConnectionFileMaxBytes + 1);
  if (!file.Ok) {
    result.Error = file.Error;
  } else if (file.Bytes.size() > kConnectionFileMaxBytes) {
    result.Error = path + ": larger than " + std::to_string(kConnectionFileMaxBytes) + " bytes";
  } else {
    for (std::string& port : ParseConnectionText(
             std::string_view(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size()))) {
      if (port.find('\0') == std::string::npos && IsValidUtf8(port))
        result.Ports.push_back(std::move(port));
      else
        result.Refused.push_back(path + ": a port path with a NUL byte or invalid UTF-8 is left out");
    }
  }
  return result;
}

std::string ConnectionFileText(const std::string& titleLine, const std::vector<std::string>& ports) {
  std::string text = titleLine + "\r\n" + kConnectionSection + "\r\nTOTDEV=" + std::to_string(ports.size()) + "\r\n";
  // DEV lines are numbered from 1. For example, {"COM7", "/dev/ttyUSB0"} gives TOTDEV=2, DEV1=COM7
  // and DEV2=/dev/ttyUSB0.
  for (size_t i = 0; i < ports.size(); ++i) text += "DEV" + std::to_string(i + 1) + "=" + ports[i] + "\r\n";
  return text;
}

}  // namespace quorlin
