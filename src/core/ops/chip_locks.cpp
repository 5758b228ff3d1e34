/*
 * Works out which lock the current settings would put on the chips they program, and turns that
 * into panel notices, a question before a permanent lock and a readable boot configuration.
 * LockOfSetup is the one decision point: PostLockNotice and FuseLocksForever both derive from it,
 * and ConfirmFuseTick derives from it through FuseLocksForever, so a rule changed there changes
 * all of them. ConfirmFuseTick is the path that may untick CheckBoxFuse after asking.
 */
#include "ops/chip_locks.h"

#include <string>

#include "image/lock_facts.h"
#include "ops/nonmain_view.h"
#include "state/context.h"
#include "state/message_panel.h"
#include "wire/protocol.h"

namespace quorlin {

ChipLock LockOfSetup(const Controls& controls, const Images& images, const AppState& s) {
  if (s.IsMSPM0) {
    // The configuration is judged as BootConfigAsSent builds it from the controls and the images;
    // Disabled debug access or a Disabled SWD port counts as a NONMAIN lock, while Password on
    // either does not.
    const BootConfig config = BootConfigAsSent(controls, images, s);
    const bool locks = config.DebugAccess == Access::Disabled || config.SwdPort == Access::Disabled;
    return locks ? ChipLock::Nonmain : ChipLock::None;
  }
  // On this family a lock key found in the main image counts as a lock even when the fuse box is
  // unticked.
  if (s.FamilyCode == kFamilyFr2)
    return controls.CheckBoxFuse.Checked || HasKeyLockSignature(images.MainImage) ? ChipLock::KeySignature
                                                                                  : ChipLock::None;
  // Every other family locks only through the ticked fuse box.
  return controls.CheckBoxFuse.Checked ? ChipLock::Fuse : ChipLock::None;
}

void PostLockNotice(Context& ctx) {
  switch (LockOfSetup(ctx.controls, ctx.images, ctx.state)) {
    case ChipLock::None:
      return;
    case ChipLock::Fuse:
      AddInfoLine(ctx.panel, ctx.clock, PickText(ctx, TextId::LockFuseNote));
      return;
    case ChipLock::KeySignature:
      AddInfoLine(ctx.panel, ctx.clock, PickText(ctx, TextId::LockKeyNote));
      return;
    case ChipLock::Nonmain:
      AddInfoLine(ctx.panel, ctx.clock, PickText(ctx, TextId::LockNonmainNote));
      return;
  }
}

bool FuseLocksForever(const Controls& controls, const Images& images, const AppState& state) {
  // Only ChipLock::Fuse answers true; a key-signature lock or a NONMAIN lock does not.
  return LockOfSetup(controls, images, state) == ChipLock::Fuse;
}

bool AskPermanentLock(Context& ctx) {
  const std::string text = PickText(ctx, TextId::LockForeverQuestion);
  return ctx.prompter.ShowBox(BoxKind::Warning, text, BoxButtons::YesNo) == BoxAnswer::Yes;
}

std::string DescribeBootConfig(const Context& ctx, const BootConfig& config) {
  // Any value that is neither Enabled nor Password, Disabled included, gets the Disabled text.
  const auto access = [&](Access a) -> std::string {
    switch (a) {
      case Access::Enabled:
        return PickText(ctx, TextId::AccessEnabled);
      case Access::Password:
        return PickText(ctx, TextId::AccessPassword);
      case Access::Disabled:
        break;
    }
    return PickText(ctx, TextId::AccessDisabled);
  };
  std::string text = PickText(ctx, TextId::BootConfigTitle) + "\n";
  // Each call appends "label: value" and a newline, so the fields appear in the order of the calls
  // below.
  const auto line = [&](TextId label, const std::string& value) {
    text += PickText(ctx, label) + ": " + value + "\n";
  };
  line(TextId::BootLayout, BootLayoutName(config.Layout));
  line(TextId::BootDebugAccess, access(config.DebugAccess));
  line(TextId::BootSwdPort, access(config.SwdPort));
  line(TextId::BootBootloader, access(config.Bootloader));
  line(TextId::BootMassErase, access(config.MassErase));
  line(TextId::FactoryReset, access(config.FactoryReset));
  line(TextId::BootWriteProtection,
       PickText(ctx, config.WriteProtectPermanent ? TextId::WordPermanent : TextId::WordOff));
  line(TextId::BootRecoverable, PickText(ctx, config.Recoverable ? TextId::WordYes : TextId::WordNo));
  return text;
}

void ConfirmFuseTick(Context& ctx) {
  // Where no operator answers, the check before the run decides instead.
  if (ctx.state.CmdLineMode || ctx.state.LockPolicy != PermanentLockPolicy::Ask ||
      !FuseLocksForever(ctx.controls, ctx.images, ctx.state))
    return;
  // Only No changes anything: the fuse box is unticked, and Yes leaves the tick in place.
  if (!AskPermanentLock(ctx)) ctx.controls.CheckBoxFuse.Checked = false;
}

}  // namespace quorlin
