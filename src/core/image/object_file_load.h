#pragma once
// The Load File command: choose an object file, read it into the images with
// the reader its extension names, and show what was loaded.

#include <cstdint>
#include <string>
#include <vector>

namespace quorlin {

struct Context;

inline constexpr const char* kInvalidFileFormatText = "无效的文件格式!";

struct LineError {
  uint32_t Line = 0;
  int Code = 0;
};

// What one Load File command did, for callers that report it (the command-line tool).
struct ObjectFileLoad {
  enum class Outcome { Cancelled, Loaded, RefusedExtension, Unreadable };
  Outcome Result = Outcome::Cancelled;
  std::vector<LineError> LineErrors;  // the first kMaxLineErrorsKept
  uint32_t LineErrorCount = 0;
  bool Aborted = false;  // the operator's Abort at a bad line ended the read
  std::string Error;     // why an unreadable file failed
};

inline constexpr size_t kMaxLineErrorsKept = 1000;

// The Load File command (SpdBtnOpen, menu LoadFiles, F3).
ObjectFileLoad LoadObjectFile(Context& ctx);

// The views that follow every image load: main flash, then NONMAIN (MSPM0) or
// information and BSL flash, then the "Chip Setting" page.
void RefreshImageViews(Context& ctx);

}  // namespace quorlin
