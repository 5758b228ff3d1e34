#pragma once
// The last check before a command sends anything: a write that leaves the
// chips with no way back goes out only when the operator confirmed it.

#include <string>

namespace quorlin {

struct AppState;
struct Context;
struct Controls;
struct Images;

enum class LockingCommand { None, Program, Auto, WriteNonmain, Fuse, Download };

// What running the command with the window's settings as they stand would
// lock for good: a NONMAIN with no way back (written by 写NONMAIN, and by the
// automatic chain and a download when NONMAIN is enabled) or the MSP430 fuse.
struct PermanentLocks {
  bool Nonmain = false;
  bool Fuse = false;
  bool Any() const { return Nonmain || Fuse; }
};
PermanentLocks LocksForever(const Controls& controls, const Images& images, const AppState& state,
                            LockingCommand command);

// True when the command may go on. A lock for good passes when LockPolicy
// allows it; it is refused with a panel line when LockPolicy refuses it or in
// CmdLineMode, where no box may wait; otherwise (the window) a NONMAIN with no
// way back needs a Yes in the question box, and the fuse passes: it was
// confirmed when its box was ticked.
bool PermanentLockCleared(Context& ctx, LockingCommand command);

// The panel line of a refusal, also the command-line tool's error text.
std::string PermanentLockRefusedText(const Context& ctx);

}  // namespace quorlin
