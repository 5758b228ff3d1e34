/*
 * Splits a stream into lines through one fixed buffer whose unread bytes lie between begin_ and
 * end_. Next looks for CR or LF there, calling Fill to move the unread bytes to the front and read
 * more, until it finds a line end, the buffer fills, or the file ends; a full buffer goes to
 * TakeLongLine. Returned text points into the buffer or longLine_ and holds only until the next
 * call.
 */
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

namespace {

// The first CR or LF in data[from, to), or to.
size_t FindLineEnd(const char* data, size_t from, size_t to) {
  while (from < to && data[from] != '\n' && data[from] != '\r') ++from;
  return from;
}

}  // namespace

bool TextLineReader::Next(TextLine& line) {
  if (pendingCr_) {
    // The previous line ended in CR: an LF right after it completes that line end.
    pendingCr_ = false;
    // When the CR was the last byte read, a fill is needed to see whether an LF follows.
    if (begin_ == end_) Fill();
    if (begin_ < end_ && buffer_[begin_] == '\n') ++begin_;
  }
  size_t searchFrom = begin_;
  for (;;) {
    const size_t at = FindLineEnd(buffer_.get(), searchFrom, end_);
    if (at < end_) {
      const size_t length = at - begin_;
      line.Text = std::string_view(buffer_.get() + begin_, length);
      line.Length = length;
      pendingCr_ = buffer_[at] == '\r';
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
    // Fill moved the unread bytes to index 0, so the search resumes after the bytes already
    // scanned instead of from the start.
    searchFrom = begin_ + searched;
  }
}

TextLine TextLineReader::TakeLongLine() {
  // Only called with a full buffer of kBufferSize bytes, so there are enough to copy; the rest of
  // the line is counted and dropped.
  std::memcpy(longLine_.data(), buffer_.get() + begin_, longLine_.size());
  size_t length = 0;
  for (;;) {
    const size_t at = FindLineEnd(buffer_.get(), begin_, end_);
    length += at - begin_;
    if (at < end_) {
      pendingCr_ = buffer_[at] == '\r';
      begin_ = at + 1;
      break;
    }
    begin_ = end_;
    if (!Fill()) break;
  }
  return TextLine{std::string_view(longLine_.data(), std::min(length, longLine_.size())), length};
}

}  // namespace quorlin
