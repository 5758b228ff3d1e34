/*
 * Starts the read-back commands on kReadChannel and turns a read-at-address reply into dump lines.
 * Each command checks its preconditions, that the channel is idle and that the settings collect,
 * then prepares a record row named by its operation and starts its first step. Each Start function
 * sets the channel's StepState, arms it with a budget and a gauge maximum, and sends the first
 * request through AwaitAnswer. ReplyData takes a reply's data bytes and ReadAddressDumpLines
 * formats them 16 to a line.
 */
#include "ops/read_back.h"

#include <algorithm>

#include "link/channels.h"
#include "link/command_packets.h"
#include "ops/collect_settings.h"
#include "ops/engine_commands.h"
#include "ops/operation_names.h"
#include "ops/production_records.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/integer_text.h"
#include "state/step_codes.h"
#include "state/text_format.h"
#include "wire/byte_order.h"
#include "wire/framing.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

constexpr size_t kDumpLineBytes = 16;
// An extra space follows every fourth byte of a line.
constexpr size_t kDumpGroup = 4;
constexpr uint16_t kDumpLinesBelowMinimum = 16;
constexpr int kReadAddressGaugePosition = 250;
constexpr uint32_t kReadAddressAlignment = 16;
constexpr int kReadChannel = 0;
// ChannelsIdle takes a list; the read commands use only this one channel.
constexpr int kReadChannels[] = {kReadChannel};

constexpr CommandNeeds kReadNeeds{.Channel1 = true};

}  // namespace

std::span<const uint8_t> ReplyData(std::span<const uint8_t> packet) {
  // A packet too short for a header and a check has no data.
  if (packet.size() < kPacketHeaderSize + kPacketCheckSize) return {};
  const size_t stated = GetLe16(packet, header::kLength);
  // A stated length of kStatusReplyMaxLength or less marks a status reply, which carries no data.
  if (stated <= kStatusReplyMaxLength) return {};
  const size_t arrived = packet.size() - kPacketHeaderSize - kPacketCheckSize;
  // E.g. stated 64 with only 40 bytes arrived gives 40 bytes.
  return packet.subspan(header::kPayload, std::min(stated, arrived));
}

std::vector<std::string> ReadAddressDumpLines(uint32_t address, uint16_t length,
                                              std::span<const uint8_t> data) {
  // E.g. length 1024 gives 64 lines; length 20 gives 1 line, as the division drops the last 4
  // bytes; the loop also stops when data runs out.
  const size_t lines = length < kReadLengthMin ? kDumpLinesBelowMinimum : length / kDumpLineBytes;
  std::vector<std::string> out;
  for (size_t r = 0; r < lines && r * kDumpLineBytes < data.size(); ++r) {
    // The cast wraps the line address past 0xFFFFFFFF.
    std::string line = Format("0x%08X : ", static_cast<uint32_t>(address + kDumpLineBytes * r));
    const auto row =
        data.subspan(r * kDumpLineBytes, std::min(kDumpLineBytes, data.size() - r * kDumpLineBytes));
    for (size_t j = 0; j < row.size(); ++j) {
      line += Format("%02X ", row[j]);
      // Gives "00 01 02 03  04 ..." with a double space between groups.
      if ((j + 1) % kDumpGroup == 0) line += ' ';
    }
    out.push_back(std::move(line));
  }
  return out;
}

void ReadChipmemory1Click(Context& ctx) {
  // Any failed check returns before a record row is prepared or anything is sent.
  if (!CheckPreconditions(ctx, kReadNeeds) || !ChannelsIdle(ctx, kReadChannels) || !CollectSettings(ctx))
    return;
  PrepareChipAttempt(ctx.channels, kReadChannel, ctx.records, operation_name::kRead);
  StartReadMain(ctx, kReadChannel);
}

void ReadBSLMemory1Click(Context& ctx) {
  if (!CheckPreconditions(ctx, kReadNeeds) || !ChannelsIdle(ctx, kReadChannels) || !CollectSettings(ctx))
    return;
  PrepareChipAttempt(ctx.channels, kReadChannel, ctx.records, operation_name::kReadBsl);
  StartReadBsl(ctx, kReadChannel);
}

bool ReadAddressReady(Context& ctx) {
  return CheckPreconditions(
             ctx, CommandNeeds{.Channel1 = true, .Channel1Missing = TextId::ConnectDeviceAndChipFirst}) &&
         ChannelsIdle(ctx, kReadChannels) && CollectSettings(ctx);
}

void ReadAdresDataClick(Context& ctx) {
  if (!ReadAddressReady(ctx)) return;
  const AppState& s = ctx.state;
  ReadAddressRequest request;
  request.AddressText = Format("0x%08X", s.ReadAddress);
  // The dialog opens with the last address and the last length brought into 16 to 1024.
  request.Length = std::clamp<int>(s.ReadLength, kReadLengthMin, kReadLengthMax);
  request.MaxLength = kReadLengthMax;
  const ReadAddressAnswer answer = ctx.prompter.AskReadAddress(request);
  // A dialog closed without OK reads nothing: the operator chose no range.
  if (!answer.Accepted) return;
  // Text that does not parse shows a conversion error box and nothing is read.
  const std::optional<uint32_t> address = ParseInteger32(answer.AddressText);
  if (!address) {
    ctx.prompter.ShowBox(BoxKind::Error, ConversionErrorText(answer.AddressText), BoxButtons::Ok);
    return;
  }
  ReadAddressRange(ctx, *address, answer.Length);
}

void ReadAddressRange(Context& ctx, uint32_t address, int length) {
  AppState& s = ctx.state;
  // E.g. 0x1234 becomes 0x1230.
  s.ReadAddress = address - address % kReadAddressAlignment;
  // E.g. 2000 becomes 1024 and 0 becomes 16, so the value fits in 16 bits.
  s.ReadLength = static_cast<uint16_t>(std::clamp<int>(length, kReadLengthMin, kReadLengthMax));
  PrepareChipAttempt(ctx.channels, kReadChannel, ctx.records, operation_name::kReadAddress);
  StartReadAddress(ctx, kReadChannel);
}

void StartReadMain(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::ReadMain;
  // Armed with a budget of 0, unlike the other reads, and the flash size as gauge maximum; the
  // first request is block 0.
  ArmChannel(ctx, channel, 0, ctx.state.FlashSizeKB);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, PickText(ctx, TextId::StartReadMain));
  AwaitAnswer(ctx, channel, ReadMainBlock(ctx, channel, 0));
}

void StartReadInfo(Context& ctx, int channel) {
  // IsMSPM0 chooses between the NONMAIN step and the information step, with their panel texts.
  const bool nonmain = ctx.state.IsMSPM0 != 0;
  Channel& ch = ctx.channels[channel];
  ch.BlockIndex = 0;
  ch.StepState = nonmain ? StepCode::ReadNonmain : StepCode::ReadInfo;
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                     nonmain ? "Read Chip NONMAIN Data......" : "Read Chip Info Data......");
  ArmChannel(ctx, channel, kStepBudget, ctx.state.OpFlashSizeKB);
  AwaitAnswer(ctx, channel, ChipCommand(ctx, channel, ChipOperation::ReadConfig));
}

void StartReadBsl(Context& ctx, int channel) {
  const AppState& s = ctx.state;
  ctx.channels[channel].StepState = StepCode::ReadBsl;
  // An end below the start gives a gauge maximum of 0 rather than a negative span.
  const int span = std::max(0, s.BslFlashEnd - s.BslFlashStart);
  ArmChannel(ctx, channel, kStepBudget, static_cast<uint16_t>(span / kBlockIndexBytes));
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel, PickText(ctx, TextId::StartReadBsl));
  AwaitAnswer(ctx, channel, ReadBslBlock(ctx, channel, 0));
}

void StartReadAddress(Context& ctx, int channel) {
  ctx.channels[channel].StepState = StepCode::ReadAddress;
  ArmChannel(ctx, channel, kStepBudget, ctx.state.OpFlashSizeKB);
  // The gauge is moved to a fixed position right after arming, before the request goes out.
  SetGaugePosition(ctx.controls, channel, kReadAddressGaugePosition);
  AwaitAnswer(ctx, channel,
              ReadAtAddress(ctx.channels, channel, ctx.state, ctx.random, ctx.state.ReadAddress,
                            ctx.state.ReadLength));
}

}  // namespace quorlin
