#include "log/log_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string ErrorText(int error) {
  return error != 0 ? std::strerror(error) : "write failed";
}

}  // namespace

std::string LogFileStamp(const LocalDateTime& t) {
  return Format("%04d_%02d_%02d_%02d_%02d_%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

std::string WriteLogLines(const std::string& path, const std::vector<std::string>& lines, LogWriteMode mode) {
  errno = 0;
  std::FILE* raw = std::fopen(path.c_str(), mode == LogWriteMode::Append ? "ab" : "wb");
  if (raw == nullptr) return ErrorText(errno);
  std::unique_ptr<std::FILE, FileCloser> file(raw);
  for (const std::string& line : lines) {
    if (std::fwrite(line.data(), 1, line.size(), raw) != line.size() || std::fwrite("\r\n", 1, 2, raw) != 2)
      return ErrorText(errno);
  }
  // Closing flushes the buffer: a full disk shows here.
  errno = 0;
  const int closed = std::fclose(file.release());
  return closed == 0 ? std::string() : ErrorText(errno);
}

void NoteLogWrite(Context& ctx, bool& failureShown, const std::string& path, const std::string& error) {
  if (error.empty()) {
    failureShown = false;
    return;
  }
  if (failureShown) return;
  failureShown = true;
  const std::string text = "Write Log File error! " + path + ": " + error;
  AddInfoLine(ctx, text);
  ctx.prompter.ShowBox(BoxKind::Error, text, BoxButtons::Ok);
}

}  // namespace quorlin
