#include "ops/engine_commands.h"

#include <algorithm>

#include "app/context.h"
#include "ops/collect_settings.h"
#include "ops/serial_numbers.h"
#include "ops/step_starters.h"

namespace quorlin {
namespace {

constexpr CommandNeeds kChipOnly{};
constexpr CommandNeeds kChipAndFile{.File = true};

void InformationBox(Context& ctx, const char* text) {
  ctx.prompter.ShowBox(BoxKind::Information, text, BoxButtons::Ok);
}

}  // namespace

bool CheckPreconditions(Context& ctx, const CommandNeeds& needs) {
  if (!ctx.state.ChipChosen) {
    InformationBox(ctx, "请先选择芯片型号！");
    return false;
  }
  if (needs.File && !ctx.state.ImageLoaded) {
    InformationBox(ctx, "请先加载目标文件！");
    return false;
  }
  if (needs.Channel1 && !ctx.channels[0].Connected) {
    InformationBox(ctx, needs.Channel1Missing);
    return false;
  }
  return true;
}

void StartOnIdleChannels(Context& ctx, AutoSequenceRule rule, ChannelStarter first) {
  const int count = std::min<int>(ctx.state.ChannelCount, kChannelCount);
  for (int k = 0; k < count; ++k) {
    Channel& ch = ctx.channels[k];
    ch.RxCount = 0;
    if (rule == AutoSequenceRule::Clear) ch.AutoSequence = 0;
    if (!ch.Busy && ch.Connected) first(ctx, k);
  }
}

bool RunChipCommand(Context& ctx, const CommandNeeds& needs, AutoSequenceRule rule, ChannelStarter first) {
  if (!CheckPreconditions(ctx, needs) || !CollectSettings(ctx)) return false;
  StartOnIdleChannels(ctx, rule, first);
  return true;
}

void SpdBtnBlankChkClick(Context& ctx) {
  RunChipCommand(ctx, kChipOnly, AutoSequenceRule::Clear, StartBlankCheck);
}

void SpdBtnEraseClick(Context& ctx) {
  RunChipCommand(ctx, kChipOnly, AutoSequenceRule::Clear, StartErase);
}

void SpdBtnProgClick(Context& ctx) {
  RunChipCommand(ctx, kChipAndFile, AutoSequenceRule::Clear, StartProgramMain);
}

void SpdBtnVerifyClick(Context& ctx) {
  RunChipCommand(ctx, kChipAndFile, AutoSequenceRule::Clear, StartVerify);
}

void SpdBtnWtNoMAClick(Context& ctx) {
  RunChipCommand(ctx, kChipAndFile, AutoSequenceRule::Clear, StartWriteNonmain);
}

void SpdBtnFuseClick(Context& ctx) {
  RunChipCommand(ctx, kChipOnly, AutoSequenceRule::Clear, StartWriteLockBits);
}

void AutoProg1Click(Context& ctx) {
  if (!CheckPreconditions(ctx, kChipAndFile) || !CollectSettings(ctx)) return;
  PrepareOnlineSerialNumber(ctx);
  StartOnIdleChannels(ctx, AutoSequenceRule::Keep, StartAutoErase);
}

void AutoProgramKey(Context& ctx) {
  if (ctx.state.ChipChosen && ctx.state.ImageLoaded) AutoProg1Click(ctx);
}

void DSSMMASSERASE1Click(Context& ctx) {
  RunChipCommand(ctx, kChipOnly, AutoSequenceRule::Clear, StartDssmMassErase);
}

void DSSMFactoryReset1Click(Context& ctx) {
  RunChipCommand(ctx, kChipOnly, AutoSequenceRule::Clear, StartDssmFactoryReset);
}

void ButtonDSSMClick(Context& ctx) {
  DSSMFactoryReset1Click(ctx);
}

void CheckFuseBtnClick(Context& ctx) {
  CheckPreconditions(ctx, CommandNeeds{.Channel1 = true});
}

}  // namespace quorlin
