/*
 * Drives the serial-number page and gives each chip of an automatic run its own serial number.
 * BeginOnlineSerialRun fixes the run's first number and step in AppState, either from the panel
 * fields or reserved from a series, and resets SnRunTaken. StartAutoEraseWithSerialNumber then
 * takes the next rank for each channel it starts. It builds that channel's OnlineSerial by placing
 * the number's bytes into copies of the images and recomputing the checks those bytes change, so
 * the shared images stay as they are. EndOnlineSerialRun, called after the starts, moves the
 * panel's number past every number taken.
 */
#include "ops/serial_numbers.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/checksums.h"
#include "image/images.h"
#include "image/nonmain.h"
#include "link/channel_images.h"
#include "link/channels.h"
#include "ops/engine_commands.h"
#include "ops/production_records.h"
#include "ops/step_starters.h"
#include "state/context.h"
#include "state/integer_text.h"
#include "state/text_format.h"
#include "wire/checks.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

constexpr uint32_t kRowWrapMask = 0xFFFFF;  // 16-bit row numbers reach 1 MiB of MainImage

std::string HexText(uint32_t value) {
  return Format("0x%08X", value);
}

// The text of an edit in the radix ChkBoxSNDP chooses.
std::string RadixText(const Controls& controls, uint32_t value) {
  return controls.ChkBoxSNDP.Checked ? Format("%u", value) : HexText(value);
}

void ShowInRadix(const Controls& controls, Edit& edit) {
  // A text that is no number is left for the collect step to refuse.
  const auto value = ParseInteger64Low32(edit.Text);
  if (value) edit.Text = RadixText(controls, *value);
}

bool LongNumbers(const SerialNumberSettings& s) {
  return s.SnLength == kSnLengthLong;
}

// The number rank places after the run's first, kept to the number's length.
uint64_t RunNumber(const SerialNumberSettings& s, uint64_t rank) {
  // An example: with first 100, step 5 and rank 3 the number is 115. Short numbers are cut to 32
  // bits, so first 0xFFFFFFFF with step 1 gives 0 at rank 1.
  const uint64_t number = s.SnRunFirst + rank * s.SnRunStep;
  return LongNumbers(s) ? number : static_cast<uint32_t>(number);
}

// Where a byte of the number lands: an MSP430 address indexes MainImage
// (wrapping at 1 MiB as the rows do); an MSPM0 address lands in its NONMAIN
// or main-flash image.
std::optional<ImagePosition> SerialBytePosition(const ChipMap& s, uint32_t address) {
  // When MapAddress finds no image for an MSPM0 address, the result is empty and SerialWithNumber
  // skips that byte.
  if (!s.IsMSPM0) return ImagePosition{ImageBuffer::Main, address & kRowWrapMask};
  return MapAddress(s, address);
}

bool InRange(uint32_t index, uint32_t first, uint32_t last) {
  return first <= index && index <= last;
}

// The checks of the areas the number's MainImage bytes fall in, over a copy
// of the image that holds them.
void MainChecksWithNumber(const ChipMap& s, const Images& images, OnlineSerial& serial) {
  const std::span<const MainImageByte> bytes(serial.MainBytes.data(), serial.MainByteCount);
  // The whole MainImage is copied and the number's bytes are laid over the copy, so the checksums
  // see the numbered image while the shared image stays unchanged.
  std::vector<uint8_t> main(images.MainImage.begin(), images.MainImage.end());
  for (const MainImageByte& byte : bytes) main[byte.Index] = byte.Value;
  const auto touches = [&](uint32_t first, uint32_t last) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [&](const MainImageByte& byte) { return InRange(byte.Index, first, last); });
  };
  ImageChecks& checks = serial.Checks;
  // Checks of areas the number does not touch keep the shared values that SharedImageChecks
  // supplied.
  if (touches(s.MainFlashStart, s.MainFlashEnd)) {
    const MainFlashChecks sums = MainFlashChecksOf(main, s);
    checks.MainCrc16 = sums.Crc16;
    // The 32-bit accumulated sum is kept to its low 16 bits.
    checks.MainAcc16 = static_cast<uint16_t>(sums.Acc32);
    checks.ImageCrc32 = sums.Crc32;
  }
  // Only MSP430 images have their info area checks redone here.
  if (!s.IsMSPM0 && touches(s.InfoFlashStart, s.InfoFlashEnd)) {
    checks.InfoCrc16 = Crc16(main, s.InfoFlashStart, s.InfoFlashEnd);
    checks.InfoAcc16 = static_cast<uint16_t>(AccSum(main, s.InfoFlashStart, s.InfoFlashEnd));
  }
}

// The channel's NONMAIN image keeps valid configuration CRCs around the number.
void NonmainChecksWithNumber(const AppState& s, OnlineSerial& serial) {
  // The configuration CRCs are sealed first, so that the NONMAIN checks below cover the sealed
  // bytes.
  SealNonmainCrcs(s, serial.Nonmain);
  const uint32_t last = NonmainLastOffset(s);
  serial.Checks.NonmainCrc16 = Crc16(serial.Nonmain, 0, last);
  serial.Checks.NonmainAcc16 = static_cast<uint16_t>(AccSum(serial.Nonmain, 0, last));
}

// The number in this channel's images: its bytes at SnAddress (SnLength of
// them, reversed when IfaceFlags asks for it) and the checks of the images
// that hold it.
OnlineSerial SerialWithNumber(const AppState& s, const Images& images, uint64_t number) {
  OnlineSerial serial;
  serial.Active = 1;
  serial.Number = number;
  serial.Checks = SharedImageChecks(s);
  const uint32_t length = LongNumbers(s) ? kSnLengthLong : kSnLengthShort;
  const bool reversed = (s.IfaceFlags & kIfaceSnBigEndian) != 0;
  for (uint32_t j = 0; j < length; ++j) {
    // Byte j is the number's j-th least significant byte.
    const uint8_t value = static_cast<uint8_t>(number >> (8 * j));
    // When reversed, byte j goes to the mirrored position. For example, with 4 bytes and
    // 0x11223344, SnAddress receives 0x11 instead of 0x44.
    const auto at = SerialBytePosition(s, s.SnAddress + (reversed ? length - 1 - j : j));
    if (!at) continue;
    if (at->Buffer == ImageBuffer::Main) {
      serial.MainBytes[serial.MainByteCount++] = MainImageByte{at->Offset, value};
      continue;
    }
    // The NONMAIN image is copied only when the first byte lands there, so an empty Nonmain means
    // the number has no byte in it.
    if (serial.Nonmain.empty()) serial.Nonmain.assign(images.NonmainImage.begin(), images.NonmainImage.end());
    serial.Nonmain[at->Offset] = value;
  }
  if (serial.MainByteCount != 0) MainChecksWithNumber(s, images, serial);
  if (!serial.Nonmain.empty()) NonmainChecksWithNumber(s, serial);
  return serial;
}

std::string NumberText(const SerialNumberSettings& s, uint64_t number) {
  if (LongNumbers(s))
    return Format("0x%016llX / %llu", static_cast<unsigned long long>(number),
                  static_cast<unsigned long long>(number));
  const auto low = static_cast<uint32_t>(number);
  return Format("0x%08X / %u", low, low);
}

std::string CurrentSerialLine(const Context& ctx, uint32_t number) {
  // The number is passed to the text a second time, as a signed 32-bit value.
  const auto shown = static_cast<int32_t>(number);
  return FormatText(ctx, TextId::CurrentSerialLine, number, shown);
}

std::string NextSerialLine(const Context& ctx, uint32_t number) {
  const auto shown = static_cast<int32_t>(number);
  return FormatText(ctx, TextId::NextSerialLine, number, shown);
}

}  // namespace

void CheckBoxSNClick(Context& ctx) {
  Controls& c = ctx.controls;
  const bool on = c.CheckBoxSN.Checked;
  for (Edit* edit : {&c.AddrEdit, &c.GainEdit, &c.SNEdit}) edit->Enabled = on;
  for (CheckBox* box : {&c.ChkBoxPCSN, &c.ChkBoxSNDP, &c.CheckBox8B, &c.ChkBoxOrder}) box->Enabled = on;
  // SNEditH needs both boxes ticked, because only 8-byte numbers use the high field.
  c.SNEditH.Enabled = on && c.CheckBox8B.Checked;
}

void CheckBox8BClick(Context& ctx) {
  ctx.controls.SNEditH.Enabled = ctx.controls.CheckBox8B.Checked;
}

void ChkBoxSNDPClick(Context& ctx) {
  ShowInRadix(ctx.controls, ctx.controls.SNEdit);
  ShowInRadix(ctx.controls, ctx.controls.SNEditH);
}

bool OnlineSerialNumbersOn(const Controls& controls) {
  return controls.ChkBoxPCSN.Checked && controls.CheckBoxSN.Checked;
}

bool BeginOnlineSerialRun(Context& ctx) {
  AppState& s = ctx.state;
  // Ranks start again at 0, so the first channel started gets SnRunFirst itself.
  s.SnRunTaken = 0;
  if (ctx.serialSeries.empty()) {
    // A long number joins the two fields: SnHigh 1 and SnLow 2 give 0x100000002.
    s.SnRunFirst = LongNumbers(s) ? (uint64_t{s.SnHigh} << 32) | s.SnLow : s.SnLow;
    s.SnRunStep = s.SnStep;
    return true;
  }
  const size_t channels = ChannelsTakingPart(ctx.channels, ctx.state.ChannelCount).size();
  // With no channel taking part, nothing is reserved and the run goes on with nothing to start.
  if (channels == 0) return true;
  const auto numbers = ReserveSeriesNumbers(ctx, static_cast<uint32_t>(channels));
  if (!numbers) return false;
  s.SnRunFirst = numbers->First;
  s.SnRunStep = numbers->Step;
  s.SnLength = numbers->Length == kSnLengthLong ? kSnLengthLong : kSnLengthShort;
  return true;
}

void StartAutoEraseWithSerialNumber(Context& ctx, int channel) {
  AppState& s = ctx.state;
  // The rank is read before the increment, so channels get ranks 0, 1, 2 in the order they start.
  const uint64_t number = RunNumber(s, s.SnRunTaken);
  ++s.SnRunTaken;
  ctx.channels[channel].Serial = SerialWithNumber(ctx.state, ctx.images, number);
  const std::string text = NumberText(s, number);
  PostChannelMessage(ctx.channels, ctx.panel, ctx.clock, channel,
                     FormatText(ctx, TextId::ChipSerial, text.c_str()));
  StartAutoErase(ctx, channel);
}

void EndOnlineSerialRun(Context& ctx) {
  AppState& s = ctx.state;
  // Nothing taken, or numbers drawn from a series, leaves the panel fields as they are.
  if (s.SnRunTaken == 0 || !ctx.serialSeries.empty()) return;
  // The next number is the rank one past the last taken: first 100, step 5 and 3 taken give 115.
  const uint64_t next = RunNumber(s, s.SnRunTaken);
  s.SnLow = static_cast<uint32_t>(next);
  ctx.controls.SNEdit.Text = RadixText(ctx.controls, s.SnLow);
  if (LongNumbers(s)) {
    s.SnHigh = static_cast<uint32_t>(next >> 32);
    ctx.controls.SNEditH.Text = RadixText(ctx.controls, s.SnHigh);
  }
  ctx.panel.Append(" ");
  // Only the low 32 bits of the run's first number are reported.
  ctx.panel.Append(CurrentSerialLine(ctx, static_cast<uint32_t>(s.SnRunFirst)));
  ctx.panel.Append(" ");
  ctx.panel.Append(NextSerialLine(ctx, s.SnLow));
  ctx.panel.Append(" ");
}

}  // namespace quorlin
