#pragma once
// The message panel: an ordered list of lines that only grows until the
// operator clears it. The window observes it to show new lines.

#include <functional>
#include <string>
#include <vector>

namespace quorlin {

class MessagePanel {
 public:
  using Observer = std::function<void()>;
  // Sees every change as it happens: an appended line, or nullptr for a clear.
  using Recorder = std::function<void(const std::string* line)>;

  void Append(std::string line);
  void Clear();
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetObserver(Observer observer) { observer_ = std::move(observer); }
  void SetRecorder(Recorder recorder) { recorder_ = std::move(recorder); }

 private:
  std::vector<std::string> lines_;
  Observer observer_;
  Recorder recorder_;
};

class Clock;

// "> " + time of day + " " + text.
void AddInfoLine(MessagePanel& panel, const Clock& clock, const std::string& text);

// How a failed log write reaches the operator beyond the panel: an error box,
// so the log files need not know the prompter.
using LogWriteFailureBox = std::function<void(const std::string& text)>;

}  // namespace quorlin
