#pragma once
// One station at a time in a program folder. The window and quorlin-cli run
// hold an exclusive lock on a file in the folder for as long as they run: a
// second one would otherwise take over the first one's live run log and delete
// the result file a production script waits for. The kernel drops the lock
// however its holder ends, so a crashed run never keeps the folder.

#include <string>

namespace quorlin {

struct Context;

inline constexpr const char* kFolderLockFileName = "Quorlin.lock";

class ProgramFolderLock {
 public:
  ProgramFolderLock() = default;
  ~ProgramFolderLock();
  ProgramFolderLock(const ProgramFolderLock&) = delete;
  ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

  // Takes the lock of folder dir before anything in it is touched. False with
  // the operator's text when another process holds the folder (the text names
  // it) or the lock file cannot be opened. A folder in which this user may
  // create no file needs no lock: nothing of it can be replaced or removed.
  bool Take(const Context& ctx, const std::string& dir, std::string& error);

 private:
  int fd_ = -1;
};

}  // namespace quorlin
