#include "ops/chip_locks.h"

#include <string>

#include "image/lock_facts.h"
#include "image/nonmain.h"
#include "ops/nonmain_view.h"
#include "state/context.h"
#include "state/message_panel.h"
#include "wire/protocol.h"

namespace quorlin {

ChipLock LockOfSetup(const Context& ctx) {
  const AppState& s = ctx.state;
  if (s.IsMSPM0) {
    const BootConfig config = BootConfigAsSent(ctx);
    const bool locks = config.DebugAccess == Access::Disabled || config.SwdPort == Access::Disabled;
    return locks ? ChipLock::Nonmain : ChipLock::None;
  }
  if (s.FamilyCode == kFamilyFr2)
    return ctx.controls.CheckBoxFuse.Checked || HasKeyLockSignature(ctx.images.MainImage) ? ChipLock::KeySignature
                                                                                          : ChipLock::None;
  return ctx.controls.CheckBoxFuse.Checked ? ChipLock::Fuse : ChipLock::None;
}

void PostLockNotice(Context& ctx) {
  switch (LockOfSetup(ctx)) {
    case ChipLock::None:
      return;
    case ChipLock::Fuse:
      AddInfoLine(ctx, PickText(ctx, "注意：已选择吹熔丝，烧写后的芯片将被永久锁定！",
                                "Note: the fuse box is ticked: the chips programmed will be locked for good!"));
      return;
    case ChipLock::KeySignature:
      AddInfoLine(ctx, PickText(ctx, "注意：目标在0xFF80处写入JTAG锁定签名，烧写后的芯片将被锁定！",
                                "Note: the JTAG lock signature goes to 0xFF80: the chips programmed will be locked!"));
      return;
    case ChipLock::Nonmain:
      AddInfoLine(ctx, PickText(ctx, "注意：NONMAIN配置关闭芯片的调试访问或SWD端口，烧写后的芯片将被锁定！",
                                "Note: the NONMAIN configuration disables debug access or the SWD port: the chips "
                                "programmed will be locked!"));
      return;
  }
}

bool FuseLocksForever(const Context& ctx) {
  return LockOfSetup(ctx) == ChipLock::Fuse;
}

bool AskPermanentLock(Context& ctx) {
  const std::string text = PickText(ctx,
                                     "警告：此设置将永久锁定芯片，芯片将永远无法再擦除、烧写或调试！是否继续？",
                                     "Warning: this chip can never be erased, reprogrammed or debugged again once "
                                     "this is written. Go on?");
  return ctx.prompter.ShowBox(BoxKind::Warning, text, BoxButtons::YesNo) == BoxAnswer::Yes;
}

std::string DescribeBootConfig(const Context& ctx, const BootConfig& config) {
  const auto access = [&](Access a) -> std::string {
    switch (a) {
      case Access::Enabled:
        return PickText(ctx, "允许", "enabled");
      case Access::Password:
        return PickText(ctx, "密码", "password");
      case Access::Disabled:
        break;
    }
    return PickText(ctx, "禁止", "disabled");
  };
  std::string text = PickText(ctx, "NONMAIN启动配置（发送时）", "NONMAIN boot configuration (as sent)") + "\n";
  const auto line = [&](const char* chinese, const char* english, const std::string& value) {
    text += PickText(ctx, chinese, english) + ": " + value + "\n";
  };
  line("布局", "Layout", BootLayoutName(config.Layout));
  line("调试访问", "Debug access", access(config.DebugAccess));
  line("SWD端口", "SWD port", access(config.SwdPort));
  line("引导加载程序", "Bootloader", access(config.Bootloader));
  line("批量擦除", "Mass erase", access(config.MassErase));
  line("恢复出厂设置", "Factory reset", access(config.FactoryReset));
  line("NONMAIN写保护", "NONMAIN write protection",
       config.WriteProtectPermanent ? PickText(ctx, "永久", "permanent") : PickText(ctx, "关闭", "off"));
  line("可恢复", "Recoverable", config.Recoverable ? PickText(ctx, "是", "yes") : PickText(ctx, "否", "no"));
  return text;
}

void ConfirmFuseTick(Context& ctx) {
  // Where no operator answers, the check before the run decides instead.
  if (ctx.state.CmdLineMode || ctx.state.LockPolicy != PermanentLockPolicy::Ask || !FuseLocksForever(ctx)) return;
  if (!AskPermanentLock(ctx)) ctx.controls.CheckBoxFuse.Checked = false;
}

}  // namespace quorlin
