/*
 * Handles chip selection from the dialog, from a project and from a typed name. SelectChip checks
 * the table position, and TakeChip then runs the OK step, BitBtnOKClick, which resets the chip
 * fields and applies the family rule. TakeChip then forces the apply step, MCUNameEditChange,
 * which sets the controls for the family and reports the chip in the panel. The apply step does
 * nothing until ChipChosen is set, and TakeChip sets it between those two steps.
 * SetMcuNameEditText, by contrast, runs the apply step only when the text really changes.
 */
#include "ops/chip_selection.h"

#include "chips/chip_tables.h"
#include "chips/family_rules.h"
#include "image/driver_file.h"
#include "image/nonmain.h"
#include "ops/chip_options.h"
#include "ops/driver_file_load.h"
#include "state/context.h"
#include "state/message_panel.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

void TakeChip(Context& ctx, const ChipChoice& choice) {
  // Opening the dialog drops the previous chip's start offset.
  ctx.state.ChipFlags &= kChipFlagsTable;
  ctx.state.MainStartOffset = 0;
  BitBtnOKClick(ctx, choice);
  // ChipChosen must be set before the apply step, which returns at once while it is 0.
  ctx.state.ChipChosen = 1;
  // The apply step runs also when the name is the one already shown: the OK
  // step has reset fields that only it sets again, and an MSPM0's NONMAIN
  // image was refilled, so the loaded file no longer matches.
  ctx.controls.MCUNameEdit.Text = ctx.state.ChipName;
  MCUNameEditChange(ctx);
}

std::string ChoiceError(const ChipChoice& choice) {
  return Format("No chip at series %d, index %d of the chip table", choice.Series, choice.Chip);
}

// The size and the two ranges under the "Selected" line.
void ReportChip(Context& ctx) {
  const AppState& s = ctx.state;
  const bool mspm0 = IsMspm0Family(s.FamilyCode);
  const TextId infoLine = mspm0 ? TextId::ChipNonmainRangeLine : TextId::ChipInfoRangeLine;
  ctx.panel.Append("");
  ctx.panel.Append(FormatText(ctx, TextId::ChipFlashSizeLine, s.FlashSizeKB));
  ctx.panel.Append(FormatText(ctx, TextId::ChipMainRangeLine, s.MainFlashStart, s.MainFlashEnd));
  ctx.panel.Append(FormatText(ctx, infoLine, s.InfoFlashStart, s.InfoFlashEnd));
  ctx.panel.Append(std::string(46, '-'));
}

}  // namespace

void DevButtonClick(Context& ctx) {
  const ChipDialogAnswer answer =
      ctx.prompter.ChooseChip(ChipDialogRequest{ChipSeriesTable(), ctx.state.ChipName});
  if (!answer.Taken) return;
  std::string error;
  // An invalid position shows the error text in an error box, and no chip state changes.
  if (!SelectChip(ctx, ChipChoice{answer.SeriesIndex, answer.ChipIndex, answer.ChipName}, error))
    ctx.prompter.ShowBox(BoxKind::Error, error, BoxButtons::Ok);
}

void BitBtnOKClick(Context& ctx, const ChipChoice& choice) {
  AppState& s = ctx.state;
  s.UsesFlashDriver = 0;
  s.IsMSPM0 = 0;
  s.ProgBslStep = 0;
  s.ProgInfoStep = 0;
  s.DataFlashStep = 0;
  s.BslHasData = 0;
  s.ProjectFlag2 = 0;
  s.NonmainInFile = 0;
  s.NonmainEnable = 0;
  s.FamilyFlags = 0;
  s.MainStartOffset = 0;
  s.M0SubFamily = 0;
  s.ChipName = choice.Name;
  // Only the main-offset flag is cleared; the other chip flags are kept.
  s.ChipFlags &= static_cast<uint8_t>(~kChipFlagMainOffset);
  // On false the fields above stay at their reset values, while ChipName already holds the new
  // name.
  if (!ApplyFamilyRule(s, choice.Series, choice.Chip)) return;  // no such entry: nothing to apply
  // Only MSPM0 families refill the NONMAIN image with the defaults for the new name.
  if (IsMspm0Family(s.FamilyCode)) NonmainDefaults(ctx.images, s.ChipName);
}

void MCUNameEditChange(Context& ctx) {
  AppState& s = ctx.state;
  Controls& c = ctx.controls;
  if (s.ChipChosen == 0) return;
  s.ImageLoaded = 0;
  s.ParamWord20 = 1024;
  // Records the flash size as the family rule left it, before the branches below run.
  s.FlashSizeSnapshot = s.FlashSizeKB;

  const bool mspm0 = s.IsMSPM0 != 0;
  c.SpdBtnFuse.Visible = !mspm0;
  c.RadioGrpVolt.Visible = mspm0;
  c.SpdBtnWtNoMA.Visible = mspm0;
  c.InfoFlash.Visible = false;
  c.RadioGrpVolt.ItemIndex = 0;

  AddInfoLine(ctx.panel, ctx.clock, "Chip \"" + s.ChipName + "\" is Selected!");

  if (IsMspm0Family(s.FamilyCode)) {
    c.SpBtnFsctRst.Visible = true;
    ApplyMspm0Options(ctx);
    // %.5X pads to five hex digits, so an end of 0xFFFF shows as 0x0FFFF.
    c.LabelMF.Text = Format("MainF:0x%.5X~0x%.5X", s.MainFlashStart, s.MainFlashEnd);
    c.FlashLabel.Text = Format("%dK Bytes.", s.FlashSizeKB);
    c.LabelIF.Text = Format("NONMAIN:0x%.4X~0x%.4X", s.InfoFlashStart, s.InfoFlashEnd);
    if (s.UsesFlashDriver != 0) LoadDriverFile(ctx);
  } else {
    c.SpBtnFsctRst.Visible = false;
    // This is read before CompleteChipMap, so the options step sees the value the family rule left
    // rather than the completed map's.
    const bool infoOptionAvailable = InfoOptionAvailable(s);
    CompleteChipMap(s);
    ApplyMsp430Options(ctx, infoOptionAvailable);
    c.LabelMF.Text = Format("MainF:0x%.5X~0x%.5X", s.MainFlashStart, s.MainFlashEnd);
    c.FlashLabel.Text = Format("%dK Bytes.", s.FlashSizeKB);
    // A chip with no info segments gets a fixed text instead of a range.
    c.LabelIF.Text = s.InfoSegCount != 0
                         ? Format("Info Flash:0x%.4X~0x%.4X", s.InfoFlashStart, s.InfoFlashEnd)
                         : std::string("Info Flash: No This Sement!");
  }
  ReportChip(ctx);
}

void SetMcuNameEditText(Context& ctx, const std::string& text) {
  // Unchanged text skips the apply step, unlike TakeChip, which always runs it.
  if (ctx.controls.MCUNameEdit.Text == text) return;
  ctx.controls.MCUNameEdit.Text = text;
  MCUNameEditChange(ctx);
}

bool SelectChip(Context& ctx, const ChipChoice& choice, std::string& error) {
  if (!IsChipPosition(choice.Series, choice.Chip)) {
    error = ChoiceError(choice);
    return false;
  }
  TakeChip(ctx, choice);
  return true;
}

std::string ClosestChipsText(const std::string& name) {
  constexpr size_t kSuggestions = 3;
  std::string names;
  for (std::string_view chip : ClosestChipNames(name, kSuggestions))
    names += (names.empty() ? "" : ", ") + std::string(chip);
  return "; closest names: " + names;
}

bool SelectChipByName(Context& ctx, const std::string& name, std::string& error) {
  const auto position = FindChip(name);
  if (!position) {
    error = "Unknown chip name \"" + name + "\"" + ClosestChipsText(name);
    return false;
  }
  // The name as passed, not a table entry, becomes the choice's Name and so ChipName.
  return SelectChip(ctx, ChipChoice{position->Series, position->Chip, name}, error);
}

}  // namespace quorlin
