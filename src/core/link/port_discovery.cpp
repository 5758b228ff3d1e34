#include "link/port_discovery.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "link/channels.h"
#include "link/command_packets.h"
#include "link/connection_file.h"
#include "link/receive_path.h"
#include "link/replug.h"
#include "link/serial_device.h"
#include "link/serial_ports.h"
#include "state/context.h"
#include "wire/byte_order.h"
#include "wire/framing.h"

namespace quorlin {
namespace {

constexpr const char* kNoPortText = "无可用的串口";
constexpr const char* kConnectDeviceText = "请连接设备......";
constexpr const char* kDeviceNotFoundText = "未找到设备！";

void ShowLastEntry(ComboBox& box) {
  box.ItemIndex = static_cast<int>(box.Items.size()) - 1;
  box.Text = box.Items.back();
}

void ClearPortList(ComboBox& box) {
  box.Items.clear();
  box.ItemIndex = -1;
  box.Text.clear();
}

void ResetChannelForSearch(Context& ctx, int k) {
  Channel& ch = ctx.channels[k];
  ch.Connected = 0;
  ch.ProgrammerFound = 0;
  ResetRx(ch);
  ch.Busy = 0;
  ch.SlotLink.clear();
  ch.UsbSerial.clear();
  AwaitReplug(ctx, k);
  Gauge& gauge = ctx.controls.Gauges[k];
  gauge.Enabled = false;
  gauge.Position = 0;
  gauge.Colour = GaugeColour::Blue;
  if (ch.Port != nullptr && ch.Port->IsOpen()) ch.Port->Close();
}

void LeaveOutPort(Context& ctx, const std::string& port, const std::string& chineseReason,
                  const std::string& englishReason) {
  const std::string file = kConnectionFileName;
  AddInfoLine(ctx, PickText(ctx, file + "：" + port + chineseReason + "，已忽略",
                            file + ": " + port + englishReason + ": left out"));
}

// The connection file's ports without those that lead to no serial line, each
// of these left out with a line: an identity request must never reach the
// console, a terminal or a file.
std::vector<std::string> SerialPortsOnly(Context& ctx, const std::vector<std::string>& ports) {
  std::vector<std::string> kept;
  for (const std::string& port : ports) {
    switch (CheckSerialDevice(PortDevicePath(port))) {
      case SerialDeviceCheck::Serial:
      case SerialDeviceCheck::Absent:
        kept.push_back(port);
        break;
      case SerialDeviceCheck::NotSerial:
        LeaveOutPort(ctx, port, " 不是串口", " is not a serial port");
        break;
      case SerialDeviceCheck::ConsoleOrTerminal:
        LeaveOutPort(ctx, port, " 是本机的控制台或终端，不是编程器的串口",
                     " is this computer's console or a terminal, not a programmer's serial port");
        break;
    }
  }
  return kept;
}

}  // namespace

void BuildPortList(Context& ctx) {
  ComboBox& box = ctx.controls.ComboBoxCOM;
  ClearPortList(box);
  const ConnectionFile file = ReadConnectionFile(ctx.state.ProgramDir);
  if (file.Exists) {
    if (!file.Error.empty()) AddInfoLine(ctx, file.Error);
    for (const std::string& line : file.Refused) AddInfoLine(ctx, line);
    box.Items = SerialPortsOnly(ctx, file.Ports);
  } else {
    if (ctx.listFreeSerialPorts) box.Items = ctx.listFreeSerialPorts();
    if (box.Items.empty()) box.Text = kNoPortText;
  }
  if (!box.Items.empty()) ShowLastEntry(box);
  ctx.state.ChannelCount = static_cast<uint8_t>(std::min<size_t>(box.Items.size(), kChannelCount));
}

void BitBtnFindDevClick(Context& ctx) {
  AppState& s = ctx.state;
  s.DevicesFound = 0;
  s.SearchSettleTicks = 0;
  ClearPortList(ctx.controls.ComboBoxCOM);
  for (int k = 0; k < kChannelCount; ++k) ResetChannelForSearch(ctx, k);
  BuildPortList(ctx);
  LayoutGauges(ctx);
  const std::vector<std::string>& ports = ctx.controls.ComboBoxCOM.Items;
  const size_t count = std::min<size_t>(ports.size(), kChannelCount);
  if (count == 0) return;
  for (size_t k = 0; k < count; ++k) {
    AddInfoLine(ctx, "查找设备" + std::to_string(k + 1) + "............");
    Channel& ch = ctx.channels[k];
    ch.Connected = 0;
    if (ch.Port == nullptr) continue;
    LearnSlot(ctx, static_cast<int>(k), ports[k]);
    if (IsStableLinkName(ports[k]) && ResolvePortDevice(ctx.deviceTree, ports[k]).empty()) {
      // A socket or adapter named by its link stays this channel's, empty
      // until its programmer is plugged in; the later slots keep their places.
      PostChannelMessage(ctx, static_cast<int>(k),
                         PickText(ctx, "此位置没有编程器（" + ports[k] + "），插上后自动连接",
                                  "no programmer on " + ports[k] + ": linked when plugged in"));
      AwaitReplug(ctx, static_cast<int>(k));
      continue;
    }
    ch.Port->SetName(ports[k]);
    std::string error;
    if (!ch.Port->Open(error)) {
      // The search ends at the first port that cannot be opened.
      AddInfoLine(ctx, error);
      ctx.prompter.ShowBox(BoxKind::Error, error, BoxButtons::Ok);
      return;
    }
  }
  s.SearchSettleTicks = kSearchSettleTicks;
}

void SearchTick(Context& ctx) {
  AppState& s = ctx.state;
  if (s.SearchSettleTicks == 0 || --s.SearchSettleTicks != 0) return;
  for (int k = 0; k < kChannelCount; ++k) {
    const Channel& ch = ctx.channels[k];
    // A request the port refuses leaves the channel unanswered, as a silent programmer would.
    if (ch.Port != nullptr && ch.Port->IsOpen()) std::ignore = IdentifyRequest(ctx, k);
  }
}

uint8_t CheckIdentity(std::span<const uint8_t> packet, std::string_view model, size_t offset,
                      ModelText& text) {
  if (packet.size() < kPacketHeaderSize ||
      !std::equal(kIdentitySignature.begin(), kIdentitySignature.end(), packet.begin()))
    return kNotAnIdentityReply;
  const size_t n = GetLe16(packet, header::kLength);
  if (n == 0) return kNotAnIdentityReply;
  // The text ends at its first byte outside 0x20..0x7F, at n + 1 bytes, or
  // where the packet ends, whichever comes first.
  const size_t end = std::min(packet.size(), offset + n + 1);
  size_t length = 0;
  for (size_t i = offset; i < end && packet[i] >= 0x20 && packet[i] < 0x80; ++i) ++length;
  const char* reply = length == 0 ? "" : reinterpret_cast<const char*>(packet.data() + offset);
  if (length < model.size() || std::string_view(reply, model.size()) != model) return kModelMismatch;
  const size_t kept = std::min(length, text.size() - 1);
  std::memcpy(text.data(), reply, kept);
  text[kept] = '\0';
  return kIdentityAccepted;
}

IdentityOutcome HandleIdentityReply(Context& ctx, int channel, std::span<const uint8_t> rawFrame) {
  if (!ValidChannel(channel)) return IdentityOutcome::Ignored;
  Channel& ch = ctx.channels[channel];
  const DecodeResult decoded = DecodeFrame(rawFrame, ch.PacketBuf);
  if (decoded.Result != kResultOk) return IdentityOutcome::Ignored;
  const std::span<const uint8_t> packet(ch.PacketBuf.data(), decoded.Length);
  ModelText text{};
  if (CheckIdentity(packet, kExpectedModel, kIdentityTextOffset, text) == kIdentityAccepted) {
    AppState& s = ctx.state;
    ch.StepState = kStepIdle;
    ch.Connected = 1;
    ch.ProgrammerFound = 1;
    s.ModelText = text;
    ctx.controls.InfoPanel.Text = text.data();
    if (ch.Replugged) {
      AnnounceReplug(ctx, channel);
      return IdentityOutcome::Connected;
    }
    ++s.DevicesFound;
    PostChannelMessage(ctx, channel, std::string("Found Device : ") + text.data() + "!");
    return IdentityOutcome::Connected;
  }
  if (CheckIdentity(packet, kUpgradeModel, kIdentityTextOffset, text) == kIdentityAccepted)
    return IdentityOutcome::UpgradeModel;
  ch.Connected = 0;
  ctx.controls.InfoPanel.Text = kDeviceNotFoundText;
  PostChannelMessage(ctx, channel, kDeviceNotFoundText);
  return IdentityOutcome::NotFound;
}

void RemovePortListEntry(Context& ctx, const std::string& port) {
  ComboBox& box = ctx.controls.ComboBoxCOM;
  // By name: an earlier loss has already shifted the positions.
  const auto entry = std::find(box.Items.begin(), box.Items.end(), port);
  if (entry != box.Items.end()) box.Items.erase(entry);
  if (box.Items.empty()) {
    box.ItemIndex = -1;
    box.Text = kConnectDeviceText;
  } else if (box.ItemIndex >= static_cast<int>(box.Items.size())) {
    ShowLastEntry(box);
  } else if (box.ItemIndex >= 0) {
    box.Text = box.Items[static_cast<size_t>(box.ItemIndex)];  // never the name of a lost port
  }
}

}  // namespace quorlin
