/*
 * Sets the chip group's controls for the family just applied, and keeps IfaceFlags and the fuse
 * controls in step with the interface buttons. The apply step calls either ApplyMsp430Options or
 * ApplyMspm0Options. ApplyMsp430Options first undoes the MSPM0 changes to the fuse box and the BSL
 * items, then sets its own values. Interface availability comes from a FamilyCode and ChipVariant
 * range table. CheckBoxFuseClick leaves the permanent-lock question to ConfirmFuseTick.
 */
#include "ops/chip_options.h"

#include "chips/family_rules.h"
#include "ops/chip_locks.h"
#include "state/context.h"

namespace quorlin {
namespace {

enum class Iface { Jtag, Sbw, Bsl };

// The three interface buttons form one group: ticking one unticks the others.
void TickInterface(Controls& c, Iface which) {
  c.RadioBtnJTAG.Checked = which == Iface::Jtag;
  c.RadioButtonSBW.Checked = which == Iface::Sbw;
  c.RadioBtnBSL.Checked = which == Iface::Bsl;
}

struct InterfaceChoice {
  bool Jtag;
  bool Sbw;
  bool Bsl;
  Iface Ticked;
};

// For example, variant 7 falls in none of these ranges, so family 0x10 with variant 7 offers JTAG
// and BSL (7 > 5) but no SBW.
bool SbwCapableF1Variant(int variant) {
  return variant <= 5 || (variant >= 10 && variant <= 15) || variant >= 64;
}

// Which interfaces the family offers and which one it starts on. Families
// 0xA1 to 0xAF keep whatever the previous chip left.
bool InterfacesOf(const AppState& s, InterfaceChoice& choice) {
  const int f = s.FamilyCode;
  const int v = s.ChipVariant;
  // The ranges are tested in ascending order, so each later branch covers only codes above the
  // earlier bounds: 0x30 lands in the f <= 0x7F branch, where SBW needs variant 128 or more.
  if (f <= 0x0F) {
    choice = {true, false, true, Iface::Jtag};
  } else if (f == 0x10) {
    const bool sbw = SbwCapableF1Variant(v);
    choice = {true, sbw, v > 5, sbw ? Iface::Sbw : Iface::Jtag};
  } else if (f == 0x20) {
    choice = {true, true, false, Iface::Jtag};
  } else if (f <= 0x7F) {
    choice = {true, v >= 128, true, Iface::Jtag};
  } else if (f <= 0x9F) {
    choice = {true, true, true, Iface::Jtag};
  } else if (f == 0xA0) {
    choice = {true, true, false, Iface::Jtag};
  } else if (f <= 0xAF) {
    // False tells the caller to leave the interface buttons as the previous chip set them.
    return false;
  } else {
    // Every code above 0xAF starts on SBW, with no BSL.
    choice = {true, true, false, Iface::Sbw};
  }
  return true;
}

void ShowPopupEditing(Controls& c, bool byteEditing) {
  // The byte-editing pop-up items and the NONMAIN load/save items are mutually exclusive: showing
  // one set hides the other.
  c.PopEditOB.Visible = byteEditing;
  c.PopEditFS.Visible = byteEditing;
  c.FillIn0x001.Visible = byteEditing;
  c.PopF0xFF.Visible = byteEditing;
  c.LoadNONMAINData1.Visible = !byteEditing;
  c.SaveNONMAINData1.Visible = !byteEditing;
}

// Undoes what an MSPM0 step changed beyond the controls the MSP430 step sets
// itself: the fuse box and the BSL button hidden, the BSL boxes and the BSL
// and fuse menu items shown, as at start-up.
void RestoreMsp430Controls(Controls& c) {
  const Controls startup;
  // The whole fuse box is copied from a default-constructed Controls, so its text, position,
  // visibility and check state all return to their start-up values.
  c.CheckBoxFuse = startup.CheckBoxFuse;
  c.RadioBtnBSL.Visible = false;
  c.CheckBoxBSL.Visible = true;
  c.ChkBoxBSLWO.Visible = true;
  c.ReadBSLMemory1.Visible = true;
  c.CheckFuse1.Visible = true;
}

}  // namespace

void ApplyMsp430Options(Context& ctx, bool infoOptionAvailable) {
  const AppState& s = ctx.state;
  Controls& c = ctx.controls;
  // This must run first, because the lines below override parts of what it restores, such as the
  // fuse box's Top and Text.
  RestoreMsp430Controls(c);
  c.CheckBoxFuse.Top = 99;
  c.ChkBoxEnInfoEP.Top = 120;
  c.ChkBoxEnPrtInfoEP.Top = 146;
  ShowPopupEditing(c, true);
  c.RadioBtnJTAG.Text = "JTAG";
  c.RadioButtonSBW.Enabled = true;
  c.RadioButtonSBW.Visible = true;
  c.ChkBoxEnPrtInfoEP.Enabled = false;
  c.ChkBoxEnPrtInfoEP.Visible = true;
  c.ChkBoxEnPrtInfoEP.Checked = false;
  // The BSL tab is left as it stands only for family 0xFA; every other family hides it.
  if (s.FamilyCode != 0xFA) c.TabSheetBSL.Visible = false;

  c.InfoFlash.Caption = "Info Flash";
  c.CheckBoxFuse.Text = PickText(ctx, TextId::FuseBox);
  c.ChkBoxEnInfoEP.Text = PickText(ctx, TextId::EraseInfoBox);
  c.ChkBoxEnPrtInfoEP.Text = PickText(ctx, TextId::ProtectedInfoBox);

  c.ChkBoxEnInfoEP.Enabled = infoOptionAvailable;
  // With no info option, both info boxes are cleared, so no tick left by an earlier chip survives.
  if (!infoOptionAvailable) {
    c.ChkBoxEnPrtInfoEP.Enabled = false;
    c.ChkBoxEnPrtInfoEP.Checked = false;
    c.ChkBoxEnInfoEP.Checked = false;
  }

  InterfaceChoice choice{};
  // For families 0xA1 to 0xAF InterfacesOf returns false, and the buttons keep their previous
  // enabled and ticked states.
  if (InterfacesOf(s, choice)) {
    c.RadioBtnJTAG.Enabled = choice.Jtag;
    c.RadioButtonSBW.Enabled = choice.Sbw;
    c.RadioBtnBSL.Enabled = choice.Bsl;
    TickInterface(c, choice.Ticked);
  }
  // SBW is preferred wherever the chip offers it; a chip without SBW keeps the
  // interface its family starts on, so a disabled button is never the ticked one.
  if (c.RadioButtonSBW.Enabled) TickInterface(c, Iface::Sbw);

  // The BSL write-option box can be used only while BslHasData is nonzero.
  c.ChkBoxBSLWO.Enabled = s.BslHasData != 0;
}

// MSPM0 reuses the MSP430 controls with new meanings: the JTAG button reads SWD, the fuse box
// disables SWD, and the two info boxes erase and program NONMAIN.
void ApplyMspm0Options(Context& ctx) {
  Controls& c = ctx.controls;
  ShowPopupEditing(c, false);

  c.CheckBoxBSL.Checked = false;
  c.CheckBoxBSL.Visible = false;
  c.ChkBoxBSLWO.Checked = false;
  c.ChkBoxBSLWO.Visible = false;

  c.ChkBoxEnInfoEP.Visible = true;
  c.ChkBoxEnInfoEP.Checked = false;
  c.ChkBoxEnInfoEP.Text = PickText(ctx, TextId::EraseNonmainBox);
  c.ChkBoxEnPrtInfoEP.Enabled = false;
  c.ChkBoxEnPrtInfoEP.Visible = false;
  c.ChkBoxEnPrtInfoEP.Checked = false;
  c.ChkBoxEnPrtInfoEP.Text = PickText(ctx, TextId::ProgramNonmainBox);

  c.TabSheetBSL.Visible = false;
  c.InfoFlash.Visible = true;
  c.InfoFlash.Caption = "NONMAIN";

  c.CheckBoxFuse.Top = 115;
  c.ChkBoxEnInfoEP.Top = 146;
  c.CheckBoxFuse.Text = "Diable SWD";
  c.CheckBoxFuse.Visible = true;
  c.CheckBoxFuse.Enabled = true;
  c.CheckBoxFuse.Checked = false;

  c.RadioBtnJTAG.Text = "SWD";
  // SWD is ticked before SBW is disabled, because TickInterface also clears SBW's tick.
  TickInterface(c, Iface::Jtag);
  c.RadioButtonSBW.Enabled = false;
  c.RadioButtonSBW.Visible = false;
  c.RadioBtnBSL.Enabled = true;
  c.RadioBtnBSL.Visible = true;
  c.ChkBoxBSLWO.Enabled = false;

  c.ReadBSLMemory1.Visible = false;
  c.BlewFuse1.Visible = false;
  c.CheckFuse1.Visible = false;
  c.SpdBtnFuse.Visible = false;
  c.CheckFuseBtn.Visible = false;
}

void EnableFuseForInterface(Controls& controls, bool bslInterface) {
  controls.CheckBoxFuse.Enabled = !bslInterface;
  controls.CheckFuseBtn.Enabled = !bslInterface;
}

void RadioBtnJTAGClick(Context& ctx) {
  ctx.state.IfaceFlags = 0;
  EnableFuseForInterface(ctx.controls, false);
}

void RadioButtonSBWClick(Context& ctx) {
  ctx.state.IfaceFlags = 3;
  EnableFuseForInterface(ctx.controls, false);
}

void RadioBtnBSLClick(Context& ctx) {
  ctx.state.IfaceFlags = 5;
  // Only the BSL interface disables the fuse box and its check button; the JTAG and SBW handlers
  // enable them again.
  EnableFuseForInterface(ctx.controls, true);
}

void ChkBoxEnInfoEPClick(Context& ctx) {
  Controls& c = ctx.controls;
  const uint8_t family = ctx.state.FamilyCode;
  // Families up to 0x0F never allow the protected-info box. Other MSP430 families allow it only
  // while the erase-info box is ticked. MSPM0 families leave both boxes untouched.
  if (family <= 0x0F) {
    c.ChkBoxEnPrtInfoEP.Enabled = false;
    c.ChkBoxEnPrtInfoEP.Checked = false;
  } else if (!IsMspm0Family(family)) {
    c.ChkBoxEnPrtInfoEP.Enabled = c.ChkBoxEnInfoEP.Checked;
    if (!c.ChkBoxEnInfoEP.Checked) c.ChkBoxEnPrtInfoEP.Checked = false;
  }
}

void CheckBoxFuseClick(Context& ctx) {
  // Unticking the box asks nothing and changes nothing else.
  if (!ctx.controls.CheckBoxFuse.Checked) return;
  // On a fuse part, ConfirmFuseTick may untick the box after a No; in CmdLineMode or under a
  // non-Ask policy it asks nothing and the tick stands.
  if (FuseLocksForever(ctx.controls, ctx.images, ctx.state)) {
    // A fuse cannot be mended: the operator answers the question once, here.
    ConfirmFuseTick(ctx);
    if (!ctx.controls.CheckBoxFuse.Checked) return;
  } else if (!ctx.state.CmdLineMode) {
    ctx.prompter.ShowBox(BoxKind::Warning, PickText(ctx, TextId::SwdOffWarning), BoxButtons::Ok);
  }
  // A tick that survives always turns the erase-info box on as well.
  ctx.controls.ChkBoxEnInfoEP.Checked = true;
}

}  // namespace quorlin
