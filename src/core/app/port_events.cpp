/*
 * Entry points for the serial ports' events, each ignoring an invalid channel number. Received
 * bytes rearm the channel's time-out and are assembled into frames. A frame on a channel not yet
 * connected is an identity reply that sets the info panel text or starts a firmware upgrade; on a
 * connected channel it goes to the response dispatcher. A line error or a hang-up clears the
 * receive state and, if a step is running, finishes it at once.
 */
#include "app/port_events.h"

#include <string>

#include "link/channels.h"
#include "link/port_discovery.h"
#include "link/receive_path.h"
#include "link/replug.h"
#include "ops/firmware_upgrade.h"
#include "ops/port_search.h"
#include "ops/response_dispatch.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

void RouteFrame(Context& ctx, int channel, std::span<const uint8_t> rawFrame) {
  // An unconnected channel expects only the programmer's identity reply; once connected, every
  // frame is a response to a step.
  if (!ctx.channels[channel].Connected) {
    switch (HandleIdentityReply(ctx, channel, rawFrame)) {
      case IdentityOutcome::FoundAgain:
        ListPortAgain(ctx.controls, ctx.channels[channel].Port->Name());
        ctx.controls.InfoPanel.Text = ctx.state.ModelText.data();
        break;
      case IdentityOutcome::Connected:
        ctx.controls.InfoPanel.Text = ctx.state.ModelText.data();
        break;
      case IdentityOutcome::NotFound:
        ctx.controls.InfoPanel.Text = PickText(ctx, TextId::DeviceNotFound);
        break;
      case IdentityOutcome::UpgradeModel:
        StartFirmwareUpgrade(ctx, channel);
        break;
      case IdentityOutcome::Ignored:
        break;
    }
  } else {
    DispatchResponse(ctx, channel, rawFrame);
  }
}

}  // namespace

void OnReceiveData(Context& ctx, int channel, std::span<const uint8_t> bytes) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  // Every arrival, even part of a frame, rearms the channel's receive time-out.
  ch.TimeoutTicks = kReceiveTimeoutTicks;
  ReceiveBytes(ch, bytes,
               [&ctx, channel](std::span<const uint8_t> rawFrame) { RouteFrame(ctx, channel, rawFrame); });
}

void OnReceiveError(Context& ctx, int channel, uint32_t errorMask) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  ResetRx(ch);
  if (!ch.Busy) return;
  // The bytes of the running step are lost with the error: its answer can
  // never be read whole, so the step ends now rather than at its time-out.
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                     FormatText(ctx, TextId::SerialLineError, errorMask));
  FinishChannel(ctx, channel, true);
}

void OnRequestHangup(Context& ctx, int channel) {
  if (!ValidChannel(channel)) return;
  Channel& ch = ctx.channels[channel];
  // The name is read before Close so the port list and the message can still name the port.
  const std::string port = ch.Port == nullptr ? std::string() : ch.Port->Name();
  if (ch.Port != nullptr) ch.Port->Close();
  AwaitReplug(ch);
  ch.Connected = 0;
  ch.ProgrammerFound = 0;
  ResetRx(ch);
  RemovePortListEntry(ctx, port);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                     FormatText(ctx, TextId::ProgrammerLost, port.c_str()));
  // Nothing more can arrive for the running step.
  if (ch.Busy) FinishChannel(ctx, channel, true);
}

}  // namespace quorlin
