/*
 * Formats log file stamps, writes panel lines into log files, and reports a run of write failures
 * only once. WriteLogLines returns an error text, which the caller passes to NoteLogWrite together
 * with the flag that stops the same failure from being shown twice.
 */
#include "log/log_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/file_bytes.h"
#include "seams/clock.h"
#include "state/message_panel.h"
#include "state/text_format.h"

namespace quorlin {

std::string LogFileStamp(const LocalDateTime& t) {
  return Format("%04d_%02d_%02d_%02d_%02d_%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

std::string WriteLogLines(const std::string& path, const std::vector<std::string>& lines, LogWriteMode mode) {
  // Every line, the last one included, ends with CR LF.
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (mode == LogWriteMode::Replace) return WriteFileBytes(path, bytes);
  // errno is cleared so that a failure reports the cause from this open or write, not an older
  // one.
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return "Cannot open file " + path + ": " + std::strerror(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved before fclose, which may change errno.
  const int writeError = errno;
  // Closing flushes the buffer: a full disk shows here.
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return "";
  // When fwrite fell short, its saved error is reported; otherwise the error fclose left is.
  return "Cannot write file " + path + ": " + std::strerror(written ? errno : writeError);
}

void NoteLogWrite(MessagePanel& panel, const Clock& clock, const LogWriteFailureBox& showFailure,
                  bool& failureShown, const std::string& error) {
  if (error.empty()) {
    // A success re-arms the report, so the next failure is shown again.
    failureShown = false;
    return;
  }
  if (failureShown) return;
  failureShown = true;
  const std::string text = "Write Log File error! " + error;
  AddInfoLine(panel, clock, text);
  if (showFailure) showFailure(text);
}

}  // namespace quorlin
