#include "ops/port_search.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "link/channels.h"
#include "link/command_packets.h"
#include "link/connection_file.h"
#include "link/port_discovery.h"
#include "link/receive_path.h"
#include "link/replug.h"
#include "link/serial_device.h"
#include "link/serial_ports.h"
#include "ops/engine_commands.h"
#include "state/context.h"
#include "state/gauge_layout.h"

namespace quorlin {
namespace {

void ShowLastEntry(ComboBox& box) {
  box.ItemIndex = static_cast<int>(box.Items.size()) - 1;
  box.Text = box.Items.back();
}

void ClearPortList(ComboBox& box) {
  box.Items.clear();
  box.ItemIndex = -1;
  box.Text.clear();
}

void ResetChannelForSearch(Channel& ch, Gauge& gauge) {
  ch.Connected = 0;
  ch.ProgrammerFound = 0;
  ResetRx(ch);
  ch.Busy = 0;
  ch.SlotLink.clear();
  ch.UsbSerial.clear();
  AwaitReplug(ch);
  gauge.Enabled = false;
  gauge.Position = 0;
  gauge.Colour = GaugeColour::Blue;
  gauge.Outcome = GaugeOutcome::None;
  gauge.OutcomeText.clear();
  if (ch.Port != nullptr && ch.Port->IsOpen()) ch.Port->Close();
}

void LeaveOutPort(Context& ctx, const std::string& port, TextId reason) {
  AddInfoLine(
      ctx.panel, ctx.clock,
      FormatText(ctx, TextId::PortLeftOut, kConnectionFileName, port.c_str(), PickText(ctx, reason).c_str()));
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
        LeaveOutPort(ctx, port, TextId::NotSerialPort);
        break;
      case SerialDeviceCheck::ConsoleOrTerminal:
        LeaveOutPort(ctx, port, TextId::ConsolePort);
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
    if (!file.Error.empty()) AddInfoLine(ctx.panel, ctx.clock, file.Error);
    for (const std::string& line : file.Refused) AddInfoLine(ctx.panel, ctx.clock, line);
    box.Items = SerialPortsOnly(ctx, file.Ports);
  } else {
    if (ctx.listFreeSerialPorts) box.Items = ctx.listFreeSerialPorts();
    if (box.Items.empty()) box.Text = PickText(ctx, TextId::NoSerialPort);
  }
  if (!box.Items.empty()) ShowLastEntry(box);
  ctx.state.ChannelCount = static_cast<uint8_t>(std::min<size_t>(box.Items.size(), kChannelCount));
}

void BitBtnFindDevClick(Context& ctx) {
  AppState& s = ctx.state;
  s.DevicesFound = 0;
  s.SearchSettleTicks = 0;
  ClearPortList(ctx.controls.ComboBoxCOM);
  for (int k = 0; k < kChannelCount; ++k) ResetChannelForSearch(ctx.channels[k], ctx.controls.Gauges[k]);
  BuildPortList(ctx);
  LayoutGauges(ctx.controls, ctx.state.ChannelCount);
  const std::vector<std::string>& ports = ctx.controls.ComboBoxCOM.Items;
  const size_t count = std::min<size_t>(ports.size(), kChannelCount);
  if (count == 0) return;
  for (size_t k = 0; k < count; ++k) {
    AddInfoLine(ctx.panel, ctx.clock, FormatText(ctx, TextId::SearchingDevice, static_cast<int>(k + 1)));
    Channel& ch = ctx.channels[k];
    ch.Connected = 0;
    if (ch.Port == nullptr) continue;
    LearnSlot(ch, ctx.deviceTree, ports[k]);
    if (IsStableLinkName(ports[k]) && ResolvePortDevice(ctx.deviceTree, ports[k]).empty()) {
      // A socket or adapter named by its link stays this channel's, empty
      // until its programmer is plugged in; the later slots keep their places.
      PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, static_cast<int>(k),
                         FormatText(ctx, TextId::NoProgrammerHere, ports[k].c_str()));
      AwaitReplug(ch);
      continue;
    }
    ch.Port->SetName(ports[k]);
    std::string error;
    if (!ch.Port->Open(error)) {
      // The search ends at the first port that cannot be opened.
      WarnOperator(ctx.panel, ctx.clock, ctx.prompter, error, BoxKind::Error);
      return;
    }
  }
  s.SearchSettleTicks = kSearchSettleTicks;
}

void RemovePortListEntry(Context& ctx, const std::string& port) {
  ComboBox& box = ctx.controls.ComboBoxCOM;
  // By name: an earlier loss has already shifted the positions.
  const auto entry = std::find(box.Items.begin(), box.Items.end(), port);
  if (entry != box.Items.end()) box.Items.erase(entry);
  if (box.Items.empty()) {
    box.ItemIndex = -1;
    box.Text = PickText(ctx, TextId::ConnectDevicePrompt);
  } else if (box.ItemIndex >= static_cast<int>(box.Items.size())) {
    ShowLastEntry(box);
  } else if (box.ItemIndex >= 0) {
    box.Text = box.Items[static_cast<size_t>(box.ItemIndex)];  // never the name of a lost port
  }
}

void ListPortAgain(Controls& controls, const std::string& port) {
  ComboBox& box = controls.ComboBoxCOM;
  box.Items.push_back(port);
  ShowLastEntry(box);
}

void ResetProgXClick(Context& ctx) {
  const int count = std::min<int>(ctx.state.ChannelCount, kChannelCount);
  for (int k = 0; k < count; ++k)
    // A port that refuses the frame has gone: its hang-up event unlinks the channel.
    if (ctx.channels[k].Connected) std::ignore = ResetProgrammer(ctx.channels, k);
}

void OpenComXClick(Context& ctx) {
  CloseAllPorts(ctx.channels);
}

}  // namespace quorlin
