#pragma once
// Telling the operator when the loaded setup locks the chips it programs, and
// asking before a lock that can never be undone.

#include <string>

#include "image/lock_facts.h"

namespace quorlin {

struct AppState;
struct Context;
struct Controls;
struct Images;

enum class ChipLock {
  None,
  Fuse,          // MSP430 JTAG fuse: the box is ticked
  KeySignature,  // FR2x/FR4x: the JTAG lock key at 0xFF80, in the image or by the box
  Nonmain,       // MSPM0: NONMAIN disables debug access or the SWD port
};

// What the next programming run with these settings does to the chips' locks.
ChipLock LockOfSetup(const Controls& controls, const Images& images, const AppState& state);

// One panel line when the setup locks chips; nothing otherwise.
void PostLockNotice(Context& ctx);

// The MSP430 fuse will be blown: the box is ticked on a part that has a fuse.
bool FuseLocksForever(const Controls& controls, const Images& images, const AppState& state);

// The question before a lock that cannot be undone, in a box whose default is
// No. True only when the operator answered Yes.
bool AskPermanentLock(Context& ctx);

// The decoded boot configuration, one field a line, in the chosen language;
// the NONMAIN page shows it beside the hex view.
std::string DescribeBootConfig(const Context& ctx, const BootConfig& config);

// When the fuse box has just been ticked or a project restored it: asks once
// where an operator may answer (LockPolicy Ask, CmdLineMode clear) and
// unticks the box on No.
void ConfirmFuseTick(Context& ctx);

}  // namespace quorlin
