#include "ops/serial_numbers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "image/checksums.h"
#include "image/images.h"
#include "image/nonmain.h"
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
std::string RadixText(const Context& ctx, uint32_t value) {
  return ctx.controls.ChkBoxSNDP.Checked ? Format("%u", value) : HexText(value);
}

void ShowInRadix(Context& ctx, Edit& edit) {
  // A text that is no number is left for the collect step to refuse.
  const auto value = ParseInteger64Low32(edit.Text);
  if (value) edit.Text = RadixText(ctx, *value);
}

void PutSerialByte(Context& ctx, uint32_t address, uint8_t value) {
  const AppState& s = ctx.state;
  if (!s.IsMSPM0) {
    ctx.images.MainImage[address & kRowWrapMask] = value;
    return;
  }
  // An MSPM0's NONMAIN area has its own image; main-flash addresses index
  // MainImage from MainFlashStart.
  const auto at = MapAddress(s, address);
  if (!at) return;
  if (at->Buffer == ImageBuffer::Nonmain)
    ctx.images.NonmainImage[at->Offset] = value;
  else
    ctx.images.MainImage[at->Offset] = value;
}

void RefreshMainChecks(Context& ctx) {
  // The 32-bit check is refreshed too: it travels in every ParamBlock and is
  // what an MSPM0 verify compares over SWD, so it must describe the image with
  // the number in it.
  RecomputeMainChecksums(ctx);
  const AppState& s = ctx.state;
  AddInfoText(ctx, "");
  AddInfoText(ctx, s.LangEnglish ? Format("> Main Flash AccChkSum  = 0x%08X", s.MainAcc16)
                                 : Format("> 主 Flash AccChkSum  = 0x%08X", s.MainAcc16));
}

void RefreshInfoChecks(Context& ctx) {
  AppState& s = ctx.state;
  if ((s.FamilyCode & kFamilyMspm0Mask) == kFamilyMspm0) {
    ShowNonmainView(ctx);
    return;
  }
  const std::span<const uint8_t> main(ctx.images.MainImage);
  s.InfoCrc16 = Crc16(main, s.InfoFlashStart, s.InfoFlashEnd);
  s.InfoAcc16 = static_cast<uint16_t>(AccSum(main, s.InfoFlashStart, s.InfoFlashEnd));
}

std::string CurrentSerialLine(const Context& ctx, uint32_t number) {
  const auto shown = static_cast<int32_t>(number);
  return ctx.state.LangEnglish ? Format("> Current CBurned Chip S/N: 0x%.4X / %d. ", number, shown)
                               : Format("> 当前已烧写的芯片的序列号为：0x%.4X / %d. ", number, shown);
}

std::string NextSerialLine(const Context& ctx, uint32_t number) {
  const auto shown = static_cast<int32_t>(number);
  return ctx.state.LangEnglish ? Format("> Next Chip S/N: 0x%.4X / %d. ", number, shown)
                               : Format("> 下一个要烧写芯片的序列号为：0x%.4X / %d. ", number, shown);
}

}  // namespace

void CheckBoxSNClick(Context& ctx) {
  Controls& c = ctx.controls;
  const bool on = c.CheckBoxSN.Checked;
  for (Edit* edit : {&c.AddrEdit, &c.GainEdit, &c.SNEdit}) edit->Enabled = on;
  for (CheckBox* box : {&c.ChkBoxPCSN, &c.ChkBoxSNDP, &c.CheckBox8B, &c.ChkBoxOrder}) box->Enabled = on;
  c.SNEditH.Enabled = on && c.CheckBox8B.Checked;
}

void CheckBox8BClick(Context& ctx) {
  ctx.controls.SNEditH.Enabled = ctx.controls.CheckBox8B.Checked;
}

void ChkBoxSNDPClick(Context& ctx) {
  ShowInRadix(ctx, ctx.controls.SNEdit);
  ShowInRadix(ctx, ctx.controls.SNEditH);
}

void InsertSerialNumber(Context& ctx) {
  AppState& s = ctx.state;
  const uint32_t length = ctx.controls.CheckBox8B.Checked ? kSnLengthLong : kSnLengthShort;
  const bool reversed = ctx.controls.ChkBoxOrder.Checked;
  const uint64_t number = (uint64_t{s.SnHigh} << 32) | s.SnLow;
  for (uint32_t j = 0; j < length; ++j) {
    const uint32_t offset = reversed ? length - 1 - j : j;
    PutSerialByte(ctx, s.SnAddress + offset, static_cast<uint8_t>(number >> (8 * j)));
  }
  if (s.SnAddress < s.InfoFlashStart || s.SnAddress >= s.InfoFlashEnd)
    RefreshMainChecks(ctx);
  else
    RefreshInfoChecks(ctx);
  ctx.controls.SNEdit.Text = HexText(s.SnLow);
  ctx.controls.SNEditH.Text = HexText(s.SnHigh);
  AddInfoText(ctx, " ");
  AddInfoText(ctx, CurrentSerialLine(ctx, s.SnLow));
  AddInfoText(ctx, " ");
  AddInfoText(ctx, NextSerialLine(ctx, s.SnLow + 1));
  AddInfoText(ctx, " ");
}

void PrepareOnlineSerialNumber(Context& ctx) {
  AppState& s = ctx.state;
  const Controls& c = ctx.controls;
  const bool online = c.ChkBoxPCSN.Checked && c.CheckBoxSN.Checked;
  const bool advance = online && s.SnInsertedLastAutoRun && s.AutoRunEndedGood;
  s.SnInsertedLastAutoRun = online ? 1 : 0;
  s.AutoRunEndedGood = 0;
  if (!online) return;
  if (advance) {
    const uint64_t number = (uint64_t{s.SnHigh} << 32) | s.SnLow;
    const uint64_t next = number + s.SnStep;
    s.SnLow = static_cast<uint32_t>(next);
    if (s.SnLength == kSnLengthLong) s.SnHigh = static_cast<uint32_t>(next >> 32);
    ctx.controls.SNEdit.Text = RadixText(ctx, s.SnLow);
    if (s.SnLength == kSnLengthLong) ctx.controls.SNEditH.Text = RadixText(ctx, s.SnHigh);
  }
  const int connected = static_cast<int>(std::count_if(ctx.channels.begin(), ctx.channels.end(),
                                                       [](const Channel& ch) { return ch.Connected != 0; }));
  if (connected > 1)
    AddInfoLine(
        ctx, ctx.state.LangEnglish
                 ? Format("All %d connected programmers write the same serial number in this run.", connected)
                 : Format("本次联机烧写的%d个编程器写入同一个序列号。", connected));
  InsertSerialNumber(ctx);
}

}  // namespace quorlin
