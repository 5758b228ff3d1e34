/*
 * Copies the operator's choices from the controls into AppState before an operation. Delays go
 * through the parameter-block converters, then come the interface flags, the family-specific fuse,
 * erase and information options, the serial-number fields parsed from edit texts, and the shown
 * checksum. CollectSettings runs these in a fixed order. The family options come before the
 * serial-number check, so a serial number placed in information flash can then force that flash to
 * be erased and programmed over the operator's choice. Only a failed serial-number text makes it
 * return false, and the fields written before the failure stay written.
 */
#include "ops/collect_settings.h"

#include <algorithm>
#include <optional>

#include "ops/checksum_display.h"
#include "ops/nonmain_view.h"
#include "state/context.h"
#include "state/integer_text.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

namespace pb = param_block;

// A spin edit holds only values inside its range.
int SpinValue(const SpinEdit& spin) {
  // Equal bounds count as no range, so the raw value passes; otherwise the value is clamped, e.g.
  // Min 0, Max 100, Value 150 gives 100.
  if (spin.MaxValue == spin.MinValue) return spin.Value;
  return std::clamp(spin.Value, spin.MinValue, spin.MaxValue);
}

void SetBits(uint8_t& flags, uint8_t bits, bool on) {
  // Sets or clears every bit of the mask and leaves the other bits alone, e.g. flags 0b0101 with
  // bits 0b0100 turned off gives 0b0001.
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
  // MSPM0 takes no fuse, always erases all areas and has no MSP430 information or BSL programming
  // steps.
  s.FuseMode = 0;
  s.EraseAreas = kEraseAreasAll;
  s.EraseCtlWord = 0;
  s.ProgInfoStep = 0;
  s.ProgBslStep = 0;
  // Read after the restore above, so NonmainEnable and the family flag follow the operator's tick,
  // or the rebuild's tick for a read-protect request.
  const bool infoOn = ctx.controls.ChkBoxEnInfoEP.Checked;
  s.NonmainEnable = infoOn ? 1 : 0;
  SetBits(s.FamilyFlags, kFamilyNonmainEnable, infoOn);
}

void CollectMsp430Options(Context& ctx) {
  AppState& s = ctx.state;
  Controls& c = ctx.controls;
  if (!c.CheckBoxFuse.Checked) {
    s.FuseMode = 0;
  } else if (s.FamilyCode == kFamilyFr2) {
    // This family locks through a key in the main image instead of a fuse.
    s.FuseMode = 0;
    std::fill_n(ctx.images.MainImage.begin() + kKeyLockAddress, kKeyLockSize, kKeyLockValue);
    // The key bytes changed the main image, so its checksums are recomputed to match what will be
    // programmed.
    UpdateMainChecksums(ctx);
  } else {
    s.FuseMode = kOptionOn;
  }

  // With no information segments there is nothing to program there, and the unticked box makes the
  // erase choice below fall to main only.
  if (s.InfoSegCount != 0) {
    // The information memory that this run erases is programmed again from
    // the image; the protected segment only with its own box.
    SetBits(s.FamilyFlags, kFamilyProtectedInfo, c.ChkBoxEnPrtInfoEP.Checked);
    s.ProgInfoStep = c.ChkBoxEnInfoEP.Checked ? 1 : 0;
  } else {
    s.ProgInfoStep = 0;
    SetBits(s.FamilyFlags, kFamilyProtectedInfo, false);
    c.ChkBoxEnInfoEP.Checked = false;
  }

  // Both main-and-info bits are cleared first so that exactly one of the two choices below remains
  // from this run.
  s.EraseCtlWord &= static_cast<uint16_t>(~kEraseCtlMainAndInfo);
  if (c.ChkBoxEnInfoEP.Checked) {
    s.EraseAreas = kEraseAreasAll;
    s.EraseCtlWord |= kEraseCtlMainAndInfo;
  } else {
    s.EraseAreas = 0;
    s.EraseCtlWord |= kEraseCtlMain;
  }
  // The BSL area is added on top, so with information erase off EraseAreas becomes kEraseAreasBsl
  // alone.
  if (c.CheckBoxBSL.Checked) s.EraseAreas = static_cast<uint8_t>(s.EraseAreas + kEraseAreasBsl);
}

// The integer of an edit's text; shows the conversion error when it is none.
std::optional<uint32_t> EditInteger(Prompter& prompter, const Edit& edit) {
  const auto value = ParseInteger32(edit.Text);
  if (!value) prompter.ShowBox(BoxKind::Error, ConversionErrorText(edit.Text), BoxButtons::Ok);
  return value;
}

// Parses step, low, high and address in that order and stops at the first failure. The step's
// 1..65535 range is checked only while serial numbers are on; otherwise any integer is stored as
// its low 16 bits.
bool CollectSerialNumberTexts(Context& ctx) {
  AppState& s = ctx.state;
  const Controls& c = ctx.controls;
  const auto step = EditInteger(ctx.prompter, c.GainEdit);
  if (!step) return false;
  // A step the chips' numbers cannot take (0 would repeat one number) is refused while numbers are on.
  if (c.CheckBoxSN.Checked && !SerialStepOf(c.GainEdit.Text)) {
    ctx.prompter.ShowBox(BoxKind::Error, SerialStepErrorText(ctx, c.GainEdit.Text), BoxButtons::Ok);
    return false;
  }
  s.SnStep = static_cast<uint16_t>(*step);
  const auto low = EditInteger(ctx.prompter, c.SNEdit);
  if (!low) return false;
  s.SnLow = *low;
  const auto high = EditInteger(ctx.prompter, c.SNEditH);
  if (!high) return false;
  s.SnHigh = *high;
  const auto address = EditInteger(ctx.prompter, c.AddrEdit);
  if (!address) return false;
  s.SnAddress = *address;
  return true;
}

// Item 0 keeps 16-bit display: the low half of the image checksum (CRC for MSPM0, sum otherwise)
// and of the file sum. Items 1 to 4 pick one 32-bit value and split it, e.g. item 3 takes
// FileCrc32 0x12345678, giving First 0x5678 and Second 0x1234. Other indices leave the fields
// unchanged.
void CollectShownChecksum(const Controls& controls, AppState& s) {
  const int item = controls.RadioGrpDSP.ItemIndex;
  if (item == 0) {
    s.OptFlags &= static_cast<uint8_t>(~kOptShowChecksum32);
    s.ShownChecksum.First = static_cast<uint16_t>(s.IsMSPM0 ? s.ImageCrc32 : s.ImageAcc32);
    s.ShownChecksum.Second = static_cast<uint16_t>(s.FileAcc32);
    return;
  }
  if (item < 1 || item > 4) return;
  const uint32_t values[] = {s.ImageCrc32, s.ImageAcc32, s.FileCrc32, s.FileAcc32};
  const uint32_t shown = values[item - 1];
  s.OptFlags |= kOptShowChecksum32;
  s.ShownChecksum.First = static_cast<uint16_t>(shown);
  s.ShownChecksum.Second = static_cast<uint16_t>(shown >> 16);
}

}  // namespace

std::optional<uint16_t> SerialStepOf(std::string_view text) {
  const auto value = ParseInteger32(text);
  // A text such as "0" or "65536" parses but falls outside the range, so it gives nullopt just as
  // a non-integer does.
  if (!value || *value < kSerialStepMin || *value > kSerialStepMax) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

std::string SerialStepErrorText(const Context& ctx, std::string_view text) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  return FormatText(ctx, TextId::SerialStepInvalid, quoted.c_str());
}

bool CollectSettings(Context& ctx) {
  AppState& s = ctx.state;
  Controls& c = ctx.controls;

  s.FlashSizeSnapshot = s.FlashSizeKB;
  s.OpFlashSizeKB = s.FlashSizeKB;

  s.ChipInDelay = static_cast<uint8_t>(pb::kChipInDelay.Conv.ToField(SpinValue(c.SpinEditIn)));
  s.ChipOutDelay = static_cast<uint8_t>(pb::kChipOutDelay.Conv.ToField(SpinValue(c.SpinEditOut)));
  s.AutoDetect = c.CheckBoxAut.Checked ? kOptionOn : 0;

  // With no interface radio checked, JTAG is the default; the assignment also drops every flag bit
  // left from the previous run.
  if (c.RadioBtnJTAG.Checked)
    s.IfaceFlags = kIfaceJtag;
  else if (c.RadioButtonSBW.Checked)
    s.IfaceFlags = kIfaceSbw;
  else if (c.RadioBtnBSL.Checked)
    s.IfaceFlags = kIfaceBsl;
  else
    s.IfaceFlags = kIfaceJtag;
  if (c.ChkBoxBSLWO.Checked) s.IfaceFlags |= kIfaceBslOnly;

  if (s.IsMSPM0)
    CollectMspm0Options(ctx);
  else
    CollectMsp430Options(ctx);

  s.PowerOnDelay = static_cast<uint8_t>(pb::kPowerOnDelay.Conv.ToField(SpinValue(c.SpinEditPowOn)));
  s.PowerOffDelay = static_cast<uint8_t>(pb::kPowerOffDelay.Conv.ToField(SpinValue(c.SpinEditPowDw)));
  s.TckSpeed = TckSpeedCode(c.ComBoxSpdCLK.ItemIndex);
  s.SbwDelay = static_cast<uint16_t>(pb::kSbwDelay.Conv.ToField(SpinValue(c.SpinEditSDIO)));

  s.CountLimitOn = c.CheckBoxCtrl.Checked ? kOptionOn : 0;
  // When the count limit is off, -1 is stored in place of a count.
  s.CountLimit = c.CheckBoxCtrl.Checked ? SpinValue(c.SpinEditNum) : -1;

  if (s.IsMSPM0) {
    // The MSPM0 JTAG bit and low voltage, the second voltage item, apply only to MSPM0; for MSP430
    // low voltage is cleared and the JTAG bit is left as it is.
    SetBits(s.IfaceFlags, kIfaceMspm0Jtag, c.RadioBtnJTAG.Checked);
    SetBits(s.IfaceFlags, kIfaceLowVoltage, c.RadioGrpVolt.ItemIndex == 1);
  } else {
    SetBits(s.IfaceFlags, kIfaceLowVoltage, false);
  }

  s.SnMode = c.CheckBoxSN.Checked ? kSnModeOn : 0;
  s.SnLength = c.CheckBox8B.Checked ? kSnLengthLong : kSnLengthShort;
  if (!CollectSerialNumberTexts(ctx)) return false;

  // Only set here; it cannot linger, because IfaceFlags was reassigned above.
  if (c.ChkBoxOrder.Checked) s.IfaceFlags |= kIfaceSnBigEndian;

  // The information flash is half-open: with Start 0x1000 and End 0x1100, address 0x10FF is inside
  // and 0x1100 is not.
  if (c.CheckBoxSN.Checked && s.InfoFlashStart <= s.SnAddress && s.SnAddress < s.InfoFlashEnd) {
    // A serial number inside the information flash needs that flash erased and programmed.
    s.SnMode |= kSnModeInInfo;
    c.ChkBoxEnInfoEP.Checked = true;
    s.EraseAreas = kEraseAreasAll;
    s.EraseCtlWord |= kEraseCtlMainAndInfo;
    // MSPM0 keeps ProgInfoStep at zero and relies on the ticked box instead.
    if (!s.IsMSPM0) s.ProgInfoStep = 1;
  }

  SetBits(s.OptFlags, kOptBlankIsError, c.ChkBoxBlkEr.Checked);
  // Last step, after the blank-check bit, so it only adds or clears the 32-bit display bit in
  // OptFlags.
  CollectShownChecksum(ctx.controls, ctx.state);
  return true;
}

}  // namespace quorlin
