#pragma once
// Line-by-line reading of an object file as 8-bit text. A line ends at LF,
// CR LF or a lone CR. Memory stays bounded whatever the file holds: of a line longer than
// the read buffer only the first kLongLineKept characters are kept, but its
// true length is still reported.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace quorlin {

struct TextLine {
  std::string_view Text;  // the whole line, or its first kLongLineKept characters
  size_t Length = 0;      // the true length, without the line end
};

class TextLineReader {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;
  // Far more than any record of the formats can use (a HEX line holds at most 521).
  static constexpr size_t kLongLineKept = 1024;

  explicit TextLineReader(std::FILE* file);

  // The next line; false at the end of the file or on a read failure.
  bool Next(TextLine& line);
  bool Failed() const { return failed_; }
  // The errno of the failed read.
  int ErrorNumber() const { return errorNumber_; }

 private:
  bool Fill();
  TextLine TakeLongLine();

  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool atEof_ = false;
  bool failed_ = false;
  bool pendingCr_ = false;  // the last line ended in CR; an LF next belongs to it
  int errorNumber_ = 0;
  std::vector<char> longLine_;
};

}  // namespace quorlin
