#include "app/port_events.h"

#include "link/channels.h"
#include "link/port_discovery.h"
#include "link/receive_path.h"
#include "ops/firmware_upgrade.h"
#include "ops/response_dispatch.h"
#include "state/context.h"

namespace quorlin {
namespace {

void RouteFrame(Context& ctx, int channel, std::span<const uint8_t> rawFrame) {
  if (!ctx.channels[channel].Connected) {
    if (HandleIdentityReply(ctx, channel, rawFrame) == IdentityOutcome::UpgradeModel)
      StartFirmwareUpgrade(ctx, channel);
  } else {
    DispatchResponse(ctx, channel, rawFrame);
  }
}

}  // namespace

void OnReceiveData(Context& ctx, int channel, std::span<const uint8_t> bytes) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  ch.TimeoutTicks = kReceiveTimeoutTicks;
  ReceiveBytes(ch, bytes,
               [&ctx, channel](std::span<const uint8_t> rawFrame) { RouteFrame(ctx, channel, rawFrame); });
}

void OnReceiveError(Context& ctx, int channel, uint32_t /*errorMask*/) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  ResetRx(ch);
  ch.Busy = 0;
}

void OnRequestHangup(Context& ctx, int channel) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  if (ch.Port != nullptr) ch.Port->Close();
  ch.Connected = 0;
  RemovePortListEntry(ctx, channel);
}

}  // namespace quorlin
