/*
 * Saves and loads project files that carry the chosen chip, its images and its settings, and puts
 * a loaded project back into AppState and the window's controls. A save passes ProjectCanBeSaved,
 * runs CollectSettings, packs option ticks into two flag bytes and encodes the state, the images
 * and channel 0's download block. A load reads at most kProjectReadLimit bytes and decodes them
 * into a local project; only a kProjectOk result reaches AppState, after which LoadProjectFromPath
 * applies the configuration block, unpacks the flag bytes, applies the block again and refreshes
 * checksums, views and controls. RestoreWindowFromSettings fires the restored boxes' click
 * handlers so the fields they govern follow.
 */
#include "ops/project_commands.h"
#include "image/nonmain.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "chips/family_rules.h"
#include "image/file_bytes.h"
#include "image/lock_facts.h"
#include "image/project_file.h"
#include "link/download_block.h"
#include "link/param_block.h"
#include "ops/checksum_display.h"
#include "ops/chip_locks.h"
#include "ops/chip_options.h"
#include "ops/chip_selection.h"
#include "ops/collect_settings.h"
#include "ops/engine_commands.h"
#include "ops/object_file_load.h"
#include "ops/option_enabling.h"
#include "ops/serial_numbers.h"
#include "state/context.h"
#include "state/text_format.h"
#include "wire/byte_order.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

// Larger than any project of a chip in the tables; a bigger file is read no
// further and fails its checks.
constexpr size_t kProjectReadLimit = 8u << 20;

// The panel line is always added; the box is shown only outside command-line mode.
void Notice(Context& ctx, const std::string& text) {
  AddInfoLine(ctx.panel, ctx.clock, text);
  if (!ctx.state.CmdLineMode) ctx.prompter.ShowBox(BoxKind::Information, text, BoxButtons::Ok);
}

namespace pb = param_block;
namespace db = download_block;

// E.g. Bit(true, 3) is 0x08; a false flag gives 0 whatever the bit.
uint8_t Bit(bool set, int bit) {
  return set ? static_cast<uint8_t>(1u << bit) : 0;
}

// Byte 1 holds the serial-number tick in bit 0 and four step flags in bits 3 to 6. Byte 2 holds
// the checksum display choice in bits 0 and 1 (radio item 3 is stored as 2; item 0 or any item
// outside 1 to 4 as 0) and five flags in bits 2 to 6. LoadProjectFromPath and
// RestoreWindowFromSettings read back these same positions.
void BuildProjectFlagBytes(const Controls& controls, AppState& s) {
  const int dspItem = controls.RadioGrpDSP.ItemIndex;
  s.ProjectFlagByte1 = Bit(controls.ChkBoxPCSN.Checked, 0) | Bit(s.DataFlashStep, 3) |
                       Bit(s.NonmainEnable, 4) | Bit(s.ProgInfoStep, 5) | Bit(s.ProgBslStep, 6);
  s.ProjectFlagByte2 = static_cast<uint8_t>(dspItem >= 1 && dspItem <= 4 ? dspItem - 1 : 0) |
                       Bit(s.ProjectFlag2, 2) | Bit(s.UsesFlashDriver, 3) | Bit(s.BslHasData, 4) |
                       Bit(s.IsMSPM0, 5) | Bit(s.NonmainInFile, 6);
}

// Returns the condition so checks chain with &&; a box appears only when it is false, and the
// first false check stops the chain.
bool Guard(Context& ctx, bool condition, TextId text) {
  if (!condition) ctx.prompter.ShowBox(BoxKind::Information, PickText(ctx, text), BoxButtons::Ok);
  return condition;
}

}  // namespace

std::string ProjectResultText(int result) {
  if (result == kProjectOk) return kProjectOpenSuccessText;
  if (result == kProjectNotOrvane) return kProjectNotValidText;
  // Every other result, kProjectUnreadable included, gives the corrupted-data text.
  return kProjectCorruptedText;
}

bool SaveProjectFile(Context& ctx, const std::string& path, uint8_t modelCode) {
  ProjectFile project = ProjectFromState(ctx.state, ctx.images);
  // Set after ProjectFromState, so the caller's model code is the one written.
  project.ModelCode = modelCode;
  // The configuration section is the download block of channel 0 and one byte more.
  BuildDownloadBlock(ctx, 0, std::span(project.Cfg).first<kDownloadBlockSize>());
  project.Cfg[kDownloadBlockSize] = 0;
  // An empty error text means the write succeeded; any other text is shown as an error box and the
  // save reports false.
  const std::string error = WriteFileBytes(path, EncodeProjectFile(project, ctx.random));
  if (!error.empty()) {
    WarnOperator(ctx.panel, ctx.clock, ctx.prompter, error, BoxKind::Error);
    return false;
  }
  Notice(ctx, "Created Project File : " + path);
  return true;
}

int LoadProjectFile(Context& ctx, const std::string& path) {
  const FileBytes file = ReadFileBytes(path, kProjectReadLimit);
  if (!file.Ok) {
    WarnOperator(ctx.panel, ctx.clock, ctx.prompter, file.Error, BoxKind::Error);
    // An unreadable file is never decoded, so no result notice follows the warning.
    return kProjectUnreadable;
  }
  return LoadProjectBytes(ctx, file.Bytes);
}

int LoadProjectBytes(Context& ctx, std::span<const uint8_t> bytes) {
  ProjectFile project;
  // Decoding fills a local project, so a failed decode leaves AppState and the images unchanged
  // while its result text is still posted.
  const int result = DecodeProjectFile(bytes, project);
  if (result == kProjectOk) ApplyProjectFile(ctx.state, ctx.images, project);
  Notice(ctx, ProjectResultText(result));
  return result;
}

// Reads fixed offsets of ProjectCfgBlock. The BSL end is start + adjust - 1, e.g. start 0x1000 and
// adjust 0x800 give 0x17FF, and an adjust of 0 makes the end equal the start. The information end
// is start + segments × segment bytes - 1, e.g. 0x1800 with 4 segments of 128 bytes gives 0x19FF.
void ApplyProjectCfg(AppState& s, Images& images) {
  const std::span<const uint8_t> b = images.ProjectCfgBlock;
  RestoreParamBlock(b.subspan<db::kParamBlock, kParamBlockSize>(), s);
  s.SnMode = b[db::kSnMode];
  s.SnLength = b[db::kSnLength];
  s.SnAddress = GetLe32(b, db::kSnAddress);
  s.SnHigh = GetLe32(b, db::kSnHigh);
  s.CountLimitOn = b[db::kCountLimitOn];
  // A stored word above 0x7FFFFFFF becomes a negative limit.
  s.CountLimit = static_cast<int32_t>(GetLe32(b, db::kCountLimit));
  std::copy_n(b.begin() + db::kNonmain, db::kNonmainSize, images.NonmainImage.begin());
  s.BslFlashEnd =
      static_cast<uint16_t>(s.BslSizeAdjust != 0 ? s.BslFlashStart + s.BslSizeAdjust - 1 : s.BslFlashStart);
  s.InfoFlashEnd = s.InfoFlashStart + s.InfoSegCount * InfoSegmentBytes(s.FamilyCode) - 1;
}

std::vector<std::pair<std::string, int64_t>> ProjectCfgSettings(const AppState& s) {
  // int64_t holds the unsigned 32-bit addresses and the signed CountLimit alike.
  std::vector<std::pair<std::string, int64_t>> settings = RestoredParamSettings(s);
  settings.insert(settings.end(), {{"SnMode", s.SnMode},
                                   {"SnLength", s.SnLength},
                                   {"SnAddress", s.SnAddress},
                                   {"SnHigh", s.SnHigh},
                                   {"CountLimitOn", s.CountLimitOn},
                                   {"CountLimit", s.CountLimit},
                                   {"MainFlashStart", s.MainFlashStart},
                                   {"InfoFlashStart", s.InfoFlashStart},
                                   {"InfoFlashEnd", s.InfoFlashEnd},
                                   {"BslFlashStart", s.BslFlashStart},
                                   {"BslFlashEnd", s.BslFlashEnd},
                                   {"SnLow", s.SnLow},
                                   {"SnStep", s.SnStep}});
  return settings;
}

void RestoreWindowFromSettings(Context& ctx) {
  AppState& s = ctx.state;
  Controls& c = ctx.controls;
  c.SpinEditIn.Value = pb::kChipInDelay.Conv.ToControl(s.ChipInDelay);
  c.SpinEditOut.Value = pb::kChipOutDelay.Conv.ToControl(s.ChipOutDelay);
  c.CheckBoxAut.Checked = s.AutoDetect != 0;
  c.SpinEditPowOn.Value = pb::kPowerOnDelay.Conv.ToControl(s.PowerOnDelay);
  c.SpinEditPowDw.Value = pb::kPowerOffDelay.Conv.ToControl(s.PowerOffDelay);
  c.RadioGrpVolt.ItemIndex = (s.IfaceFlags & kIfaceLowVoltage) != 0 ? 1 : 0;

  // These two go the other way: the state is taken from the controls, not the controls from the
  // state.
  s.TckSpeed = TckSpeedCode(c.ComBoxSpdCLK.ItemIndex);
  s.SbwDelay = static_cast<uint16_t>(pb::kSbwDelay.Conv.ToField(c.SpinEditSDIO.Value));

  c.CheckBoxCtrl.Checked = s.CountLimitOn != 0;
  c.SpinEditNum.Value = s.CountLimit;
  c.CheckBoxSN.Checked = s.SnMode != 0;
  c.GainEdit.Text = Format("%d", s.SnStep);
  // Ticked for any length above 4, e.g. 8.
  c.CheckBox8B.Checked = s.SnLength > 4;
  c.ChkBoxOrder.Checked = (s.IfaceFlags & kIfaceSnBigEndian) != 0;
  c.ChkBoxPCSN.Checked = (s.ProjectFlagByte1 & 0x01) != 0;
  c.SNEdit.Text = Format("0x%08X", s.SnLow);
  c.SNEditH.Text = Format("0x%08X", s.SnHigh);
  c.AddrEdit.Text = Format("0x%08X", s.SnAddress);
  // The fields the restored boxes govern follow them, as after a click.
  CheckBoxCtrlClick(ctx);
  CheckBoxSNClick(ctx);
  CheckBoxAutClick(ctx);

  // The main-and-info erase bits are cleared on every restore.
  s.EraseCtlWord &= static_cast<uint16_t>(~kEraseCtlMainAndInfo);
  // Undoes the minus one of BuildProjectFlagBytes: stored bits 2 give item 3; without
  // kOptShowChecksum32 the item is 0.
  c.RadioGrpDSP.ItemIndex = (s.OptFlags & kOptShowChecksum32) != 0 ? (s.ProjectFlagByte2 & 0x03) + 1 : 0;
  c.ChkBoxBlkEr.Checked = (s.OptFlags & kOptBlankIsError) != 0;

  // This branch returns early, so the interface, BSL-only and erase boxes set further down are
  // left as they were.
  if (s.IsMSPM0) {
    c.ChkBoxEnInfoEP.Checked = s.NonmainEnable != 0;
    // Saved through the BSL, the flags carry its interface code and no SWD bit.
    const bool bsl = (s.IfaceFlags & kIfaceMspm0Jtag) == 0 && (s.IfaceFlags & kIfaceMask) == kIfaceBsl;
    c.RadioBtnJTAG.Checked = !bsl;
    c.RadioBtnBSL.Checked = bsl;
    EnableFuseForInterface(ctx.controls, bsl);
    // Not the NONMAIN view's rule (any word but 0xAABB ticks the box there,
    // as any other word blocks debug access): a project ticks it only when
    // both bytes differ, the only word the box itself writes being 0xFFFF.
    const auto& nonmain = ctx.images.NonmainImage;
    c.CheckBoxFuse.Checked = nonmain[kSwdPolicyWordOffset] != kSwdAccessEnabledLow &&
                             nonmain[kSwdPolicyWordOffset + 1] != kSwdAccessEnabledHigh;
    return;
  }
  const int iface = s.IfaceFlags & kIfaceMask;
  // At most one radio is ticked; an interface code matching none of the three leaves all three
  // clear.
  c.RadioBtnJTAG.Checked = iface == kIfaceJtag;
  c.RadioButtonSBW.Checked = iface == kIfaceSbw;
  c.RadioBtnBSL.Checked = iface == kIfaceBsl;
  // Only the BSL interface changes the fuse control's enabling here; the others leave it as it
  // was.
  if (c.RadioBtnBSL.Checked) EnableFuseForInterface(ctx.controls, true);
  c.ChkBoxBSLWO.Checked = (s.IfaceFlags & kIfaceBslOnly) != 0;
  // An FR2x/FR4x part is locked by the key in its image, never by FuseMode alone.
  c.CheckBoxFuse.Checked =
      s.FamilyCode == kFamilyFr2 ? HasKeyLockSignature(ctx.images.MainImage) : s.FuseMode != 0;
  c.ChkBoxEnPrtInfoEP.Checked = (s.FamilyFlags & kFamilyProtectedInfo) != 0;
  // Ticked when any bit of kEraseAreasAll is set.
  c.ChkBoxEnInfoEP.Checked = (s.EraseAreas & kEraseAreasAll) != 0;
  c.CheckBoxBSL.Checked = (s.EraseAreas & kEraseAreasBsl) != 0;
}

namespace {

// A project needs a chip and an image that may be programmed: it would carry
// a refused image on as a clean one.
bool ProjectCanBeSaved(Context& ctx) {
  // ImageReady runs last and outside Guard, so any message it shows is its own.
  return Guard(ctx, ctx.state.ChipChosen != 0, TextId::ChooseChipFirst) &&
         Guard(ctx, ctx.state.ImageLoaded != 0, TextId::LoadFileFirst) && ImageReady(ctx);
}

bool WriteProject(Context& ctx, const std::string& path) {
  // Settings are collected from the controls before the flag bytes are packed, so both reflect the
  // window as it stands.
  if (!CollectSettings(ctx)) return false;
  BuildProjectFlagBytes(ctx.controls, ctx.state);
  return SaveProjectFile(ctx, path, kProjectModelCode);
}

}  // namespace

bool SavetoProjectFile1Click(Context& ctx) {
  if (!ProjectCanBeSaved(ctx)) return false;
  FileDialogRequest request;
  request.Title = "Save to Orvane Project File";
  request.DefaultExt = "POV";
  request.Filter = "Fenlixxx Project File(*.POV)|*.POV|All FIles(*.*)|*.*";
  const FileDialogAnswer answer = ctx.prompter.SaveFile(request);
  // A cancelled dialog writes nothing and gives false.
  return answer.Accepted && WriteProject(ctx, answer.Path);
}

bool SaveProjectToPath(Context& ctx, const std::string& path) {
  return ProjectCanBeSaved(ctx) && WriteProject(ctx, path);
}

ProjectLoad LoadProjectFile1Click(Context& ctx) {
  FileDialogRequest request;
  request.Title = "Open Orvane Project File";
  request.DefaultExt = "*.POV";
  request.Filter = "Fenlixxx Project Files(*.POV)|*.POV";
  const FileDialogAnswer answer = ctx.prompter.OpenFile(request);
  std::error_code error;
  // The error_code form keeps a filesystem failure from throwing; a cancel or a path that is not a
  // regular file gives a default ProjectLoad with Chosen false.
  if (!answer.Accepted || !std::filesystem::is_regular_file(answer.Path, error)) return {};
  return LoadProjectFromPath(ctx, answer.Path);
}

ProjectLoad LoadProjectFromPath(Context& ctx, const std::string& path) {
  AppState& s = ctx.state;
  // From here Chosen is true; Result stays kProjectUnreadable until the load answers.
  ProjectLoad load{true, kProjectUnreadable};
  AddInfoLine(ctx.panel, ctx.clock, Format("Load Orvane Project file of \"%s\" at ", path.c_str()));
  load.Result = LoadProjectFile(ctx, path);
  // On any result but kProjectOk nothing below runs.
  if (load.Result != kProjectOk) return load;

  ApplyProjectCfg(ctx.state, ctx.images);
  s.ProjectFileName = FileNameOf(path);
  s.ChipChosen = 1;
  s.ImageLoaded = 1;
  s.UsesFlashDriver = (s.ProjectFlagByte2 & 0x08) != 0;
  ctx.controls.StatusPanels[2] = s.ObjFileName;
  SetMcuNameEditText(ctx, s.ChipName);

  // The same bit positions BuildProjectFlagBytes packs: e.g. f2 = 0x28 sets UsesFlashDriver and
  // IsMSPM0 and clears the other flags of byte 2.
  const uint8_t f1 = s.ProjectFlagByte1;
  const uint8_t f2 = s.ProjectFlagByte2;
  s.DataFlashStep = (f1 >> 3) & 1;
  s.NonmainEnable = (f1 >> 4) & 1;
  s.ProgInfoStep = (f1 >> 5) & 1;
  s.ProgBslStep = (f1 >> 6) & 1;
  s.ProjectFlag2 = (f2 >> 2) & 1;
  s.UsesFlashDriver = (f2 >> 3) & 1;
  s.BslHasData = (f2 >> 4) & 1;
  s.IsMSPM0 = (f2 >> 5) & 1;
  s.NonmainInFile = (f2 >> 6) & 1;
  // The chip's own derivation above must not win over the project's values.
  ApplyProjectCfg(ctx.state, ctx.images);

  // Checksums and views come first, then the controls from the settings; the fuse and lock steps
  // run last, after CheckBoxFuse has been set from the project.
  UpdateMainChecksums(ctx);
  RefreshImageViews(ctx);
  RestoreWindowFromSettings(ctx);
  ConfirmFuseTick(ctx);
  PostLockNotice(ctx);
  return load;
}

}  // namespace quorlin
