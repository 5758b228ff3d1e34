#include "ops/collect_settings.h"

#include <algorithm>
#include <optional>

#include "app/context.h"
#include "image/checksums.h"
#include "image/nonmain.h"
#include "link/byte_order.h"
#include "ops/integer_text.h"

namespace quorlin {
namespace {

// A spin edit holds only values inside its range.
int SpinValue(const SpinEdit& spin) {
  if (spin.MaxValue == spin.MinValue) return spin.Value;
  return std::clamp(spin.Value, spin.MinValue, spin.MaxValue);
}

void SetBits(uint8_t& flags, uint8_t bits, bool on) {
  flags = on ? static_cast<uint8_t>(flags | bits) : static_cast<uint8_t>(flags & ~bits);
}

void CollectMspm0Options(Context& ctx) {
  AppState& s = ctx.state;
  // The request also rebuilds the NONMAIN view, and that rebuild unticks
  // ChkBoxEnInfoEP (ticking it only for a read-protect request). The
  // operator's tick for this operation must survive it.
  const bool operatorTick = ctx.controls.ChkBoxEnInfoEP.Checked;
  WriteReadProtectionRequest(ctx);
  if (operatorTick) ctx.controls.ChkBoxEnInfoEP.Checked = true;
  s.FuseMode = 0;
  s.EraseAreas = 0x0F;
  s.EraseCtlWord = 0;
  s.ProgInfoStep = 0;
  s.ProgBslStep = 0;
  const bool infoOn = ctx.controls.ChkBoxEnInfoEP.Checked;
  s.NonmainEnable = infoOn ? 1 : 0;
  SetBits(s.FamilyFlags, 0x60, infoOn);
}

void CollectMsp430Options(Context& ctx) {
  AppState& s = ctx.state;
  Controls& c = ctx.controls;
  if (!c.CheckBoxFuse.Checked) {
    s.FuseMode = 0;
  } else if (s.FamilyCode == 0xA0) {
    // This family locks through a key in the main image instead of a fuse.
    s.FuseMode = 0;
    std::fill_n(ctx.images.MainImage.begin() + 0xFF80, 4, uint8_t{0x55});
    UpdateMainChecksums(ctx);
  } else {
    s.FuseMode = 0x0F;
  }

  if (s.InfoSegCount != 0) {
    const bool protectedInfo = c.ChkBoxEnPrtInfoEP.Checked;
    SetBits(s.FamilyFlags, 0x0C, protectedInfo);
    s.ProgInfoStep = protectedInfo ? 1 : 0;
  } else {
    s.ProgInfoStep = 0;
    SetBits(s.FamilyFlags, 0x0C, false);
    c.ChkBoxEnInfoEP.Checked = false;
  }

  s.EraseCtlWord &= static_cast<uint16_t>(~0x0006);
  if (c.ChkBoxEnInfoEP.Checked) {
    s.EraseAreas = 0x0F;
    s.EraseCtlWord |= 0x0006;
  } else {
    s.EraseAreas = 0;
    s.EraseCtlWord |= 0x0004;
  }
  if (c.CheckBoxBSL.Checked) s.EraseAreas = static_cast<uint8_t>(s.EraseAreas + 0x30);
}

// The integer of an edit's text; shows the conversion error when it is none.
std::optional<uint32_t> EditInteger(Context& ctx, const Edit& edit) {
  const auto value = ParseInteger32(edit.Text);
  if (!value) ctx.prompter.ShowBox(BoxKind::Error, ConversionErrorText(edit.Text), BoxButtons::Ok);
  return value;
}

bool CollectSerialNumberTexts(Context& ctx) {
  AppState& s = ctx.state;
  const Controls& c = ctx.controls;
  const auto step = EditInteger(ctx, c.GainEdit);
  if (!step) return false;
  s.SnStep = static_cast<uint16_t>(*step);
  const auto low = EditInteger(ctx, c.SNEdit);
  if (!low) return false;
  s.SnLow = *low;
  const auto high = EditInteger(ctx, c.SNEditH);
  if (!high) return false;
  s.SnHigh = *high;
  const auto address = EditInteger(ctx, c.AddrEdit);
  if (!address) return false;
  s.SnAddress = *address;
  return true;
}

void CollectShownChecksum(Context& ctx) {
  AppState& s = ctx.state;
  const int item = ctx.controls.RadioGrpDSP.ItemIndex;
  if (item == 0) {
    s.OptFlags &= 0xDF;
    s.ShownChecksum.First = static_cast<uint16_t>(s.IsMSPM0 ? s.ImageCrc32 : s.ImageAcc32);
    s.ShownChecksum.Second = static_cast<uint16_t>(s.FileAcc32);
    return;
  }
  if (item < 1 || item > 4) return;
  const uint32_t values[] = {s.ImageCrc32, s.ImageAcc32, s.FileCrc32, s.FileAcc32};
  const uint32_t shown = values[item - 1];
  s.OptFlags |= 0x20;
  s.ShownChecksum.First = static_cast<uint16_t>(shown);
  s.ShownChecksum.Second = static_cast<uint16_t>(shown >> 16);
}

}  // namespace

bool CollectSettings(Context& ctx) {
  AppState& s = ctx.state;
  Controls& c = ctx.controls;

  s.FlashSizeSnapshot = s.FlashSizeKB;
  s.OpFlashSizeKB = s.FlashSizeKB;

  s.ChipInDelay = static_cast<uint8_t>(SpinValue(c.SpinEditIn) / 30);
  s.ChipOutDelay = static_cast<uint8_t>(SpinValue(c.SpinEditOut) / 30);
  s.AutoDetect = c.CheckBoxAut.Checked ? 0x0F : 0;

  if (c.RadioBtnJTAG.Checked)
    s.IfaceFlags = 0;
  else if (c.RadioButtonSBW.Checked)
    s.IfaceFlags = 3;
  else if (c.RadioBtnBSL.Checked)
    s.IfaceFlags = 5;
  else
    s.IfaceFlags = 0;
  if (c.ChkBoxBSLWO.Checked) s.IfaceFlags |= 0x08;

  if (s.IsMSPM0)
    CollectMspm0Options(ctx);
  else
    CollectMsp430Options(ctx);

  s.PowerOnDelay = static_cast<uint8_t>(SpinValue(c.SpinEditPowOn) / 10);
  s.PowerOffDelay = static_cast<uint8_t>(SpinValue(c.SpinEditPowDw) / 10);
  const int speedItem = c.ComBoxSpdCLK.ItemIndex;
  const bool speedKnown = speedItem >= 0 && speedItem < static_cast<int>(kTckSpeedCodes.size());
  s.TckSpeed = static_cast<uint16_t>(speedKnown ? kTckSpeedCodes[speedItem] : 0);
  s.SbwDelay = static_cast<uint16_t>(SpinValue(c.SpinEditSDIO) / 50 - 1);

  s.CountLimitOn = c.CheckBoxCtrl.Checked ? 0x0F : 0;
  s.CountLimit = c.CheckBoxCtrl.Checked ? SpinValue(c.SpinEditNum) : -1;

  if (s.IsMSPM0) {
    SetBits(s.IfaceFlags, 0x20, c.RadioBtnJTAG.Checked);
    SetBits(s.IfaceFlags, 0x80, c.RadioGrpVolt.ItemIndex == 1);
  } else {
    s.IfaceFlags &= 0x7F;
  }

  s.SnMode = c.CheckBoxSN.Checked ? 3 : 0;
  s.SnLength = c.CheckBox8B.Checked ? 8 : 4;
  if (!CollectSerialNumberTexts(ctx)) return false;

  if (c.ChkBoxOrder.Checked) s.IfaceFlags |= 0x10;

  if (c.CheckBoxSN.Checked && s.InfoFlashStart <= s.SnAddress && s.SnAddress < s.InfoFlashEnd) {
    // A serial number inside the information flash needs that flash erased and programmed.
    s.SnMode |= 0x04;
    c.ChkBoxEnInfoEP.Checked = true;
    s.EraseAreas = 0x0F;
    s.EraseCtlWord |= 0x0006;
  }

  SetBits(s.OptFlags, 0x80, c.ChkBoxBlkEr.Checked);
  CollectShownChecksum(ctx);
  return true;
}

void BuildParamBlock(Context& ctx, std::span<uint8_t, kParamBlockSize> out) {
  const AppState& s = ctx.state;
  std::fill(out.begin(), out.end(), uint8_t{0});
  out[0] = s.ParamByte0;
  out[1] = s.ChipFlags;
  out[2] = s.InfoSegCount;
  out[3] = 0x0D;
  out[4] = s.FamilyCode;
  out[5] = s.ChipVariant;
  out[6] = ctx.random.Byte();
  out[7] = s.AutoDetect;
  out[10] = static_cast<uint8_t>(ctx.random.Word());
  out[11] = static_cast<uint8_t>(ctx.random.Word() >> 8);
  out[12] = s.ChipInDelay;
  out[13] = s.ChipOutDelay;
  out[14] = s.OptFlags;
  out[15] = s.M0SubFamily;
  PutLe16(out, 16, s.FlashSizeKB);
  PutLe16(out, 18, s.InfoFlashSize);
  PutLe16(out, 20, s.ParamWord20);
  PutLe16(out, 22, s.ParamWord22);
  PutLe32(out, 24, s.MainFlashStart);
  PutLe32(out, 28, s.InfoFlashStart);
  out[32] = s.IfaceFlags;
  out[33] = s.FuseMode;
  out[34] = s.EraseAreas;
  out[35] = s.FamilyFlags;
  PutLe16(out, 36, s.EraseCtlWord);
  PutLe16(out, 38, s.BslFlashStart);
  PutLe16(out, 40, s.BslFlashEnd);
  PutLe32(out, 42, s.MainFlashEnd);
  out[46] = s.PowerOnDelay;
  out[47] = s.PowerOffDelay;
  PutLe16(out, 48, s.MainCrc16);
  PutLe16(out, 50, s.MainAcc16);
  PutLe16(out, 52, s.InfoCrc16);
  PutLe16(out, 54, s.InfoAcc16);
  PutLe16(out, 56, s.BslCrc16);
  PutLe16(out, 58, s.BslAcc16);
  PutLe16(out, 60, s.TckSpeed);
  PutLe16(out, 62, s.SbwDelay);
  PutLe32(out, 64, s.ImageCrc32);
  PutLe32(out, 68, s.BlankCrc32);
  PutLe16(out, 72, s.NonmainCrc16);
  PutLe16(out, 74, s.NonmainAcc16);
}

}  // namespace quorlin
