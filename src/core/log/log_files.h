#pragma once
// Writing message panel lines into log files: UTF-8 text, every line ended by
// CR LF, and the one way a failed log write reaches the operator.

#include <string>
#include <vector>

#include "state/message_panel.h"

namespace quorlin {

class Clock;
struct LocalDateTime;

// The date and time part of a log file name: 2026_01_02_14_03_22.
std::string LogFileStamp(const LocalDateTime& t);

enum class LogWriteMode { Replace, Append };

// Writes the lines into the file; a replaced file is swapped in only when
// complete. Returns an empty text on success, else the reason naming the file.
std::string WriteLogLines(const std::string& path, const std::vector<std::string>& lines, LogWriteMode mode);

// Records the outcome of a log write. A failure is shown in the panel and in a
// box the first time; it is not shown again until a write of that log has
// succeeded, so a full disk does not stop production with a box per result.
void NoteLogWrite(MessagePanel& panel, const Clock& clock, const LogWriteFailureBox& showFailure,
                  bool& failureShown, const std::string& error);

}  // namespace quorlin
