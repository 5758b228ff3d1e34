/*
 * Decides whether a command would lock the chips for good and, if so, whether it may go on. On
 * MSPM0, LocksForever reads the window's check boxes and the boot configuration that would be
 * sent; on MSP430 it reads the fuse setting, always for the given command. PermanentLockCleared
 * weighs the result against LockPolicy, CmdLineMode and, in the window, the operator's answer.
 */
#include "ops/lock_guard.h"

#include "ops/chip_locks.h"
#include "ops/nonmain_view.h"
#include "state/context.h"
#include "state/message_panel.h"

namespace quorlin {

PermanentLocks LocksForever(const Controls& c, const Images& images, const AppState& s,
                            LockingCommand command) {
  PermanentLocks locks;
  if (command == LockingCommand::None) return locks;
  if (s.IsMSPM0) {
    // The collect step enables the NONMAIN write for a read-protect request too.
    const bool nonmainEnabled = c.ChkBoxEnInfoEP.Checked || c.CheckBoxFuse.Checked;
    const bool writes =
        command == LockingCommand::WriteNonmain ||
        ((command == LockingCommand::Auto || command == LockingCommand::Download) && nonmainEnabled);
    // Only a boot configuration that is not recoverable counts; a NONMAIN write that can be undone
    // passes.
    locks.Nonmain = writes && !BootConfigAsSent(c, images, s).Recoverable;
    return locks;
  }
  // On MSP430 every command except WriteNonmain is checked against the fuse.
  locks.Fuse = command != LockingCommand::WriteNonmain && FuseLocksForever(c, images, s);
  return locks;
}

std::string PermanentLockRefusedText(const Context& ctx) {
  return PickText(ctx, TextId::LockRefused);
}

bool PermanentLockCleared(Context& ctx, LockingCommand command) {
  const PermanentLocks locks = LocksForever(ctx.controls, ctx.images, ctx.state, command);
  const PermanentLockPolicy policy = ctx.state.LockPolicy;
  if (!locks.Any() || policy == PermanentLockPolicy::Allow) return true;
  if (policy == PermanentLockPolicy::Refuse || ctx.state.CmdLineMode) {
    AddInfoLine(ctx.panel, ctx.clock, PermanentLockRefusedText(ctx));
    return false;
  }
  // Only a NONMAIN lock asks the question; a lock that is only the fuse passes here.
  if (!locks.Nonmain || AskPermanentLock(ctx)) return true;
  AddInfoLine(ctx.panel, ctx.clock, PickText(ctx, TextId::LockCancelled));
  return false;
}

}  // namespace quorlin
