#include "ops/step_starters.h"

#include <algorithm>

#include "link/channels.h"
#include "link/command_packets.h"
#include "state/context.h"
#include "wire/step_codes.h"

namespace quorlin {
namespace {

void Begin(Context& ctx, int channel, uint8_t step, const char* message, uint16_t budget, uint16_t limit) {
  ctx.channels[channel].StepState = step;
  PostChannelMessage(ctx, channel, message);
  ArmChannel(ctx, channel, budget, limit);
}

uint16_t OpKB(const Context& ctx) {
  return ctx.state.OpFlashSizeKB;
}

}  // namespace

void SetGaugePosition(Context& ctx, int channel, int position) {
  Gauge& gauge = ctx.controls.Gauges[channel];
  gauge.Position = std::clamp(position, 0, std::max(gauge.MaxValue, 0));
}

void StartBlankCheck(Context& ctx, int channel) {
  Begin(ctx, channel, StepBlankCheck, "开始芯片查空......", kBlankCheckBudget, OpKB(ctx));
  AwaitAnswer(ChipCommand(ctx, channel, ChipOperation::BlankCheck));
}

void StartErase(Context& ctx, int channel) {
  Begin(ctx, channel, StepErase, "执行芯片擦除......", kEraseBudget, OpKB(ctx));
  AwaitAnswer(ChipCommand(ctx, channel, ChipOperation::Erase));
}

void StartAutoErase(Context& ctx, int channel) {
  ctx.channels[channel].AutoSequence = 1;
  StartErase(ctx, channel);
}

void StartProgramMain(Context& ctx, int channel) {
  Begin(ctx, channel, StepProgramMain, "开始Main Flash编程......", 0, OpKB(ctx));
  AwaitAnswer(ProgramMainBlock(ctx, channel, 0));
}

void StartVerify(Context& ctx, int channel) {
  Begin(ctx, channel, StepVerify, "开始Main Flash数据校验......", kStepBudget, OpKB(ctx));
  AwaitAnswer(ChipCommand(ctx, channel, ChipOperation::Verify));
}

void StartVerifyAfterBsl(Context& ctx, int channel) {
  Begin(ctx, channel, StepVerify, "Do Main Flash Verification......", kStepBudget,
        ctx.state.FlashSizeSnapshot);
  AwaitAnswer(ChipCommand(ctx, channel, ChipOperation::Verify));
}

void StartWriteNonmain(Context& ctx, int channel) {
  Begin(ctx, channel, StepWriteConfig, "写芯片NONMAIN数据......", kStepBudget, OpKB(ctx));
  AwaitAnswer(WriteNonmain(ctx, channel));
}

void StartWriteLockBits(Context& ctx, int channel) {
  Begin(ctx, channel, StepWriteConfig, "写芯片Lock Bits数据......", kStepBudget, OpKB(ctx));
  AwaitAnswer(ChipCommand(ctx, channel, ChipOperation::WriteLockBits));
}

void StartProgramInfo(Context& ctx, int channel) {
  Begin(ctx, channel, StepProgramInfo, "Programming Info Data......", kStepBudget, OpKB(ctx));
  AwaitAnswer(ProgramInfoBlock(ctx, channel));
}

void StartProgramBsl(Context& ctx, int channel) {
  Begin(ctx, channel, StepProgramBsl, "Programming BSL Memory......", kStepBudget, OpKB(ctx));
  AwaitAnswer(ProgramBslBlock(ctx, channel, 0));
}

void StartDssm(Context& ctx, int channel, DssmOperation operation) {
  const char* message = operation == DssmOperation::MassErase ? "Handle Chip RSSD Mass Erasing......"
                                                              : "Handle Chip RSSD-Factory Reset......";
  Begin(ctx, channel, StepDssm, message, kEraseBudget, OpKB(ctx));
  AwaitAnswer(DssmCommand(ctx, channel, operation));
}

void StartDssmMassErase(Context& ctx, int channel) {
  StartDssm(ctx, channel, DssmOperation::MassErase);
}

void StartDssmFactoryReset(Context& ctx, int channel) {
  StartDssm(ctx, channel, DssmOperation::FactoryReset);
}

}  // namespace quorlin
