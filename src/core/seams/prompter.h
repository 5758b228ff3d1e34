#pragma once
// The operator's side of every box and dialog. The window answers with Qt
// dialogs; tests and the headless tool answer from a script.

#include <string>

namespace quorlin {

enum class BoxKind { Information, Warning, Error };
enum class BoxButtons { Ok, OkAbort };
enum class BoxAnswer { Ok, Abort };

struct FileDialogRequest {
  std::string Title;
  std::string Filter;  // "Description|*.ext;*.ext2|..." pairs
  std::string DefaultExt;
  int FilterIndex = 1;  // 1-based, as the dialog counts
  std::string InitialDir;
  std::string FileName;
};

struct FileDialogAnswer {
  bool Accepted = false;
  std::string Path;
  int FilterIndex = 1;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual BoxAnswer ShowBox(BoxKind kind, const std::string& text, BoxButtons buttons) = 0;
  virtual FileDialogAnswer OpenFile(const FileDialogRequest& request) = 0;
  virtual FileDialogAnswer SaveFile(const FileDialogRequest& request) = 0;
};

}  // namespace quorlin
