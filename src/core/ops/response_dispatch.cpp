#include "ops/response_dispatch.h"

#include "ops/progress_reports.h"
#include "ops/result_texts.h"
#include "ops/step_handlers.h"
#include "state/context.h"
#include "wire/byte_order.h"
#include "wire/framing.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

// The reply carries the code of the command the waiting step sent and, for a
// chip command, its selector: an erase is not answered by a late verify reply.
bool AnswersAwaitedCommand(const Channel& ch, std::span<const uint8_t> packet) {
  if (packet[header::kCode] != ch.AwaitedCode) return false;
  return ch.AwaitedCode != kCmdChipCommand || GetLe16(packet, header::kParameter) == ch.AwaitedParameter;
}

}  // namespace

void DispatchResponse(Context& ctx, int channel, std::span<const uint8_t> rawFrame) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  const DecodeResult decoded = DecodeFrame(rawFrame, ch.PacketBuf);
  if (decoded.Result != kResultOk) {
    // Torn bytes fail the step that waits; with none waiting they are the
    // remains of an answer that came too late.
    if (ch.StepState != kStepIdle) ReportResult(ctx, kResultFrameError, channel);
    return;
  }
  const std::span<const uint8_t> packet(ch.PacketBuf.data(), decoded.Length);
  if (packet[header::kCode] == kReplyProgress) return HandleProgressReport(ctx, channel, packet);
  const uint8_t result = CheckPacket(packet);
  // A reply whose check fails cannot tell which command it answers: it fails
  // the step, as line noise should.
  if (result != kResultPacketCheckError && !AnswersAwaitedCommand(ch, packet)) return;
  const ReplyHandler handler = FindStepHandler(ch.StepState);
  if (handler != nullptr) handler(ctx, channel, Reply{result, packet});
}

}  // namespace quorlin
