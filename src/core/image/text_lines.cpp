#include "image/text_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorlin {

TextLineReader::TextLineReader(std::FILE* file)
    : file_(file), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)), longLine_(kLongLineKept) {}

bool TextLineReader::Fill() {
  if (atEof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const size_t got = std::fread(buffer_.get() + end_, 1, kBufferSize - end_, file_);
  end_ += got;
  if (got == 0) {
    atEof_ = true;
    failed_ = std::ferror(file_) != 0;
    if (failed_) errorNumber_ = errno;
    return false;
  }
  return true;
}

bool TextLineReader::Next(TextLine& line) {
  size_t searchFrom = begin_;
  for (;;) {
    const void* lf = std::memchr(buffer_.get() + searchFrom, '\n', end_ - searchFrom);
    if (lf != nullptr) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - buffer_.get());
      size_t length = at - begin_;
      if (length > 0 && buffer_[at - 1] == '\r') --length;
      line.Text = std::string_view(buffer_.get() + begin_, length);
      line.Length = length;
      begin_ = at + 1;
      return true;
    }
    if (end_ - begin_ == kBufferSize) {
      line = TakeLongLine();
      return true;
    }
    const size_t searched = end_ - begin_;
    if (!Fill()) {
      if (failed_ || begin_ == end_) return false;
      // The last line of a file that does not end with a line end.
      line.Text = std::string_view(buffer_.get() + begin_, end_ - begin_);
      line.Length = end_ - begin_;
      begin_ = end_;
      return true;
    }
    searchFrom = begin_ + searched;
  }
}

TextLine TextLineReader::TakeLongLine() {
  std::memcpy(longLine_.data(), buffer_.get() + begin_, longLine_.size());
  size_t length = 0;
  char last = '\0';
  for (;;) {
    const void* lf = std::memchr(buffer_.get() + begin_, '\n', end_ - begin_);
    if (lf != nullptr) {
      const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - buffer_.get());
      length += at - begin_;
      if (at > begin_) last = buffer_[at - 1];
      if (last == '\r') --length;
      begin_ = at + 1;
      break;
    }
    length += end_ - begin_;
    last = buffer_[end_ - 1];
    begin_ = end_;
    if (!Fill()) break;
  }
  return TextLine{std::string_view(longLine_.data(), std::min(length, longLine_.size())), length};
}

}  // namespace quorlin
