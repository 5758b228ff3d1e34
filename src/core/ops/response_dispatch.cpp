#include "ops/response_dispatch.h"

#include "ops/progress_reports.h"
#include "ops/result_texts.h"
#include "ops/step_handlers.h"
#include "state/context.h"
#include "wire/framing.h"
#include "wire/protocol.h"

namespace quorlin {

void DispatchResponse(Context& ctx, int channel, std::span<const uint8_t> rawFrame) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  const DecodeResult decoded = DecodeFrame(rawFrame, ch.PacketBuf);
  if (decoded.Result != kResultOk) return ReportResult(ctx, kResultFrameError, channel);
  const std::span<const uint8_t> packet(ch.PacketBuf.data(), decoded.Length);
  if (packet[header::kCode] == kReplyProgress) return HandleProgressReport(ctx, channel, packet);
  const ReplyHandler handler = FindStepHandler(ch.StepState);
  if (handler != nullptr) handler(ctx, channel, Reply{CheckPacket(packet), packet});
}

}  // namespace quorlin
