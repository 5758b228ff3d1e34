/*
 * Remembers how to recognise each channel's programmer and reopens its port when the programmer
 * returns. LearnSlot stores either the stable link name or the USB serial number of the port the
 * search opened. AwaitReplug, called when the port is lost, starts the watch only when one of the
 * two is known. ReplugTick looks for the programmer every kReplugLookTicks ticks, reopens the
 * port, and after kSearchSettleTicks sends an identity request. An accepted reply then leads
 * HandleIdentityReply to AnnounceReplug.
 */
#include "link/replug.h"

#include <filesystem>
#include <system_error>
#include <tuple>

#include "link/channels.h"
#include "link/command_packets.h"
#include "link/port_discovery.h"
#include "link/receive_path.h"
#include "link/serial_device.h"
#include "link/serial_ports.h"
#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

// A by-path or by-id name, or any name whose /dev path is itself a symlink, is kept as written, so
// the slot follows the link rather than the device it points to now.
bool NamedByLink(const std::string& name) {
  std::error_code error;
  return IsStableLinkName(name) || std::filesystem::is_symlink(PortDevicePath(name), error);
}

// Where the channel's programmer is now; empty while it is not back.
std::string ReturnedPort(const DeviceTree& deviceTree, const Channel& ch) {
  // A slot named by a link is back when that link leads to a serial device again, and the link
  // name is reused as the port name.
  if (!ch.SlotLink.empty())
    return CheckSerialDevice(PortDevicePath(ch.SlotLink)) == SerialDeviceCheck::Serial ? ch.SlotLink
                                                                                       : std::string();
  // Otherwise the first listed port with the same USB serial number is the one, given as its path
  // in the tree.
  for (const SerialPortInfo& port : ListSerialPorts(deviceTree))
    if (port.Serial == ch.UsbSerial) return deviceTree.At(port.Device);
  return {};
}

}  // namespace

void LearnSlot(Channel& ch, const DeviceTree& deviceTree, const std::string& name) {
  // Both are cleared first, so a slot never keeps what an earlier search learnt.
  ch.SlotLink.clear();
  ch.UsbSerial.clear();
  if (NamedByLink(name)) {
    ch.SlotLink = name;
    return;
  }
  const std::string device = ResolvePortDevice(deviceTree, name);
  // A port without a USB serial number leaves UsbSerial empty; unless a link named it, the slot
  // then cannot be recognised later.
  for (const SerialPortInfo& port : ListSerialPorts(deviceTree))
    if (port.Device == device) ch.UsbSerial = port.Serial;
}

void AwaitReplug(Channel& ch) {
  ch.Replugged = 0;
  ch.ReplugSettleTicks = 0;
  // Kept so that AnnounceReplug adds to DevicesFound only when the programmer had not been found
  // before the loss.
  ch.FoundBeforeLoss = ch.ProgrammerFound;
  ch.AwaitingReplug = !ch.SlotLink.empty() || !ch.UsbSerial.empty();
}

void ReplugTick(ChannelTable& channels, const DeviceTree& deviceTree, int& lookTicks) {
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = channels[k];
    // The same countdown as SearchTick, kept per channel: the request goes on the tick that takes
    // ReplugSettleTicks from 1 to 0.
    if (ch.ReplugSettleTicks == 0 || --ch.ReplugSettleTicks != 0) continue;
    // A request the port refuses leaves the channel unanswered; it is looked for again when lost.
    if (ch.Port != nullptr && ch.Port->IsOpen()) std::ignore = IdentifyRequest(channels, k);
  }
  if (++lookTicks < kReplugLookTicks) return;
  lookTicks = 0;
  for (int k = 0; k < kChannelCount; ++k) {
    Channel& ch = channels[k];
    // Only lost channels whose port object exists and is closed are looked at.
    if (!ch.AwaitingReplug || ch.Port == nullptr || ch.Port->IsOpen()) continue;
    const std::string port = ReturnedPort(deviceTree, ch);
    if (port.empty()) continue;
    ch.Port->SetName(port);
    std::string error;
    if (!ch.Port->Open(error)) continue;  // still settling, or held: the next look tries again
    // Bytes left over from before the loss are dropped so they cannot be taken for the identity
    // reply.
    ResetRx(ch);
    ch.AwaitingReplug = 0;
    ch.Replugged = 1;
    ch.ReplugSettleTicks = kSearchSettleTicks;
  }
}

void AnnounceReplug(Context& ctx, int channel) {
  Channel& ch = ctx.channels[channel];
  ch.Replugged = 0;
  if (!ch.FoundBeforeLoss) ++ctx.state.DevicesFound;
  const std::string port = ch.Port->Name();
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                     FormatText(ctx, TextId::ProgrammerFoundAgain, port.c_str()));
}

}  // namespace quorlin
