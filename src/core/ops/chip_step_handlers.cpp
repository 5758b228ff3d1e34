/*
 * Reacts to the programmer's reply for each chip step on a channel, either starting the next step
 * or ending the channel. The handlers are reachable only through ChipStepHandlers, which pairs
 * each StepCode with its function. In an automatic sequence, marked by the channel's AutoSequence,
 * erase leads to main flash programmed block by block, then info, BSL and verify as the
 * ProgInfoStep and ProgBslStep flags allow, and on MSPM0 the NONMAIN write when NonmainEnable is
 * set. A manual step ends after itself. Failures go to ReportResult, and good ends go to
 * FinishChannel with false.
 */
#include <array>
#include <string>

#include "link/channel_images.h"
#include "link/channels.h"
#include "link/command_packets.h"
#include "ops/result_texts.h"
#include "ops/step_handlers.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/step_codes.h"
#include "wire/byte_order.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

// A verify reply must reach the last check field it carries.
constexpr size_t kVerifyReplyMinSize = verify_reply::kMspm0Check16 + 2;

// This is appended under the last success line of an automatic MSPM0 run.
const std::string kAutoRunRule(36, '-');

void GoodEnd(Context& ctx, int channel) {
  FinishChannel(ctx, channel, false);
}

void OnBlankCheck(Context& ctx, int channel, const Reply& reply) {
  if (IsGoodResult(reply.Result)) {
    PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Chip is Blank!");
    GoodEnd(ctx, channel);
    return;
  }
  // The protected bit is masked off before matching, so a not-blank status that also carries the
  // protected bit still counts as not blank.
  const uint8_t code = reply.Result & static_cast<uint8_t>(~kStatusProtectedBit);
  if (code == kStatusNotBlank) {
    PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Chip is not blank!");
    // Unlike the blank case, this ends the channel with true, and neither case goes through
    // ReportResult.
    FinishChannel(ctx, channel, true);
    return;
  }
  // A protected chip first gets a note, and then its result is reported unchanged.
  if (code == kStatusReadProtected || code == kStatusWriteProtected)
    PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                       "Chip ihas protected, Do chip Erasing...");
  ReportResult(ctx, reply.Result, channel);
}

void OnErase(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Chip has been erased!");
  // In an automatic run, a good erase leads straight into main-flash programming.
  if (ctx.channels[channel].AutoSequence)
    StartProgramMain(ctx, channel);
  else
    GoodEnd(ctx, channel);
}

// After the main-flash block loop: program info, program BSL, verify (in an
// automatic run) or the good end, whichever applies first.
void ContinueAfterMainFlash(Context& ctx, int channel) {
  if (ctx.state.ProgInfoStep)
    StartProgramInfo(ctx, channel);
  else if (ctx.state.ProgBslStep)
    StartProgramBsl(ctx, channel);
  else if (ctx.channels[channel].AutoSequence)
    StartVerify(ctx, channel);
  else
    GoodEnd(ctx, channel);
}

void OnProgramMain(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  Channel& ch = ctx.channels[channel];
  // Each good reply advances BlockIndex by kBlockKB, and the gauge is set to the new index plus
  // one; blocks keep being sent until the index reaches BlockTotal.
  ch.BlockIndex = static_cast<uint16_t>(ch.BlockIndex + kBlockKB);
  SetGaugePosition(ctx.controls, channel, ch.BlockIndex + 1);
  if (ch.BlockIndex < ch.BlockTotal) {
    AwaitAnswer(ctx, channel, ProgramMainBlock(ctx, channel, ch.BlockIndex));
    return;
  }
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Main Flash Programming Success!");
  ContinueAfterMainFlash(ctx, channel);
}

void OnProgramInfo(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Info Data Programming Success!");
  // The order is the same as after main flash, minus the info step that has just finished.
  if (ctx.state.ProgBslStep)
    StartProgramBsl(ctx, channel);
  else if (ctx.channels[channel].AutoSequence)
    StartVerify(ctx, channel);
  else
    GoodEnd(ctx, channel);
}

void OnProgramBsl(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "BSL Memory Programming Success!");
  if (ctx.channels[channel].AutoSequence)
    StartVerifyAfterBsl(ctx, channel);
  else
    GoodEnd(ctx, channel);
}

// The programmer's checks of the chip against the image's, in the reply
// shape of the chip family and interface.
bool VerifyMatches(const ChannelTable& channels, int channel, const AppState& s,
                   std::span<const uint8_t> packet) {
  // A packet too short to hold the last check field counts as a mismatch, so the reads below never
  // go past its end.
  if (packet.size() < kVerifyReplyMinSize) return false;
  const ImageChecks checks = ChannelImageChecks(channels, channel, s);
  // MSP430 compares the 16-bit sum and check. MSPM0 with the interface bits clear compares the sum
  // and the check at kMspm0Check16. Any other MSPM0 interface compares a 32-bit CRC instead.
  if (!s.IsMSPM0)
    return GetLe16(packet, verify_reply::kSum16) == checks.MainAcc16 &&
           GetLe16(packet, verify_reply::kCheck16) == checks.MainCrc16;
  if ((s.IfaceFlags & kIfaceMask) == 0)
    return GetLe16(packet, verify_reply::kSum16) == checks.MainAcc16 &&
           GetLe16(packet, verify_reply::kMspm0Check16) == checks.MainCrc16;
  // The high half is shifted up by 16 bits: a high word of 0x1234 and a low word of 0xABCD give
  // 0x1234ABCD.
  const uint32_t crc =
      (uint32_t{GetLe16(packet, verify_reply::kCrc32High)} << 16) | GetLe16(packet, verify_reply::kCrc32Low);
  return crc == checks.ImageCrc32;
}

void OnVerify(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  // A mismatch is reported as kResultVerifyMismatch, even though the programmer's own result was
  // good.
  if (!VerifyMatches(ctx.channels, channel, ctx.state, reply.Packet))
    return ReportResult(ctx, kResultVerifyMismatch, channel);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Main Flash Verification Success!");
  const bool automatic = ctx.channels[channel].AutoSequence != 0;
  // MSP430 has no NONMAIN step; it ends the channel first and, in an automatic run, prints the
  // success line after that.
  if (!ctx.state.IsMSPM0) {
    GoodEnd(ctx, channel);
    if (automatic) {
      PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Programming Success!");
    }
    return;
  }
  if (!automatic) return GoodEnd(ctx, channel);
  // The NONMAIN write continues the automatic run, and its handler prints the final success lines.
  if (ctx.state.NonmainEnable) return StartWriteNonmain(ctx, channel);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Programming Success!");
  GoodEnd(ctx, channel);
}

void OnWriteConfig(Context& ctx, int channel, const Reply& reply) {
  // WriteConfig blows the fuse on MSP430 and writes NONMAIN on MSPM0, and each reply is judged
  // differently.
  if (!ctx.state.IsMSPM0) {
    // Lock bits: only the programmer's "fuse blown" counts as done.
    if (reply.Result != kStatusFuseBlown) return ReportResult(ctx, reply.Result, channel);
    PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Fuse has been Blown!");
    return GoodEnd(ctx, channel);
  }
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "NONMAIN Data programming Success!!");
  if (!ctx.channels[channel].AutoSequence) return GoodEnd(ctx, channel);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Auto-Program Success!");
  ctx.panel.Append(kAutoRunRule);
  GoodEnd(ctx, channel);
}

void OnDssm(Context& ctx, int channel, const Reply& reply) {
  if (!IsGoodResult(reply.Result)) return ReportResult(ctx, reply.Result, channel);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, "Command Executed Successfully!");
  GoodEnd(ctx, channel);
}

// One entry for each of the eight chip step codes; as a static constexpr array it outlives every
// span that ChipStepHandlers returns.
constexpr std::array<StepHandler, 8> kChipStepHandlers{{
    {StepCode::BlankCheck, OnBlankCheck},
    {StepCode::Erase, OnErase},
    {StepCode::ProgramMain, OnProgramMain},
    {StepCode::Verify, OnVerify},
    {StepCode::WriteConfig, OnWriteConfig},
    {StepCode::ProgramInfo, OnProgramInfo},
    {StepCode::ProgramBsl, OnProgramBsl},
    {StepCode::Dssm, OnDssm},
}};

}  // namespace

std::span<const StepHandler> ChipStepHandlers() {
  return kChipStepHandlers;
}

}  // namespace quorlin
