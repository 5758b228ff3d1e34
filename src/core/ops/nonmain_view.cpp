/*
 * Shows the NONMAIN image: each configuration CRC field is checked against its block and rewritten
 * when it differs, the checksum lines go to the panel, the fuse boxes follow the SWD policy word,
 * and InfoViewer is rebuilt from the repaired bytes. WriteReadProtectionRequest writes the fuse
 * box's request into NonmainImage and reruns the view, so the CRC fields and checksums are
 * recomputed over the changed bytes. BootConfigAsSent applies the same request to a 256-byte copy
 * and leaves NonmainImage untouched.
 */
#include "ops/nonmain_view.h"

#include <algorithm>
#include <array>
#include <span>

#include "image/checksums.h"
#include "image/nonmain.h"
#include "ops/memory_views.h"
#include "state/context.h"
#include "state/text_format.h"
#include "wire/byte_order.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

// The CRC32 of the block [first, crcField) is written to the panel and, when
// the stored field differs, stored in its place after telling the operator.
void CheckAndRepairCrc(Context& ctx, uint32_t first, uint32_t crcField, const char* blockName) {
  // The span views NonmainImage itself, so PutLe32 below writes into the image and not into a
  // copy.
  std::span<uint8_t> image(ctx.images.NonmainImage);
  const uint32_t crc = BlockCrc(image, first, crcField);
  ctx.panel.Append(Format("> NONMAIN %s Configuration CRC32 = 0x%08X", blockName, crc));
  // A matching field ends here with only the panel line.
  if (GetLe32(image, crcField) == crc) return;
  if (!ctx.state.CmdLineMode)
    ctx.prompter.ShowBox(BoxKind::Warning, Format("NONMAIN %s CRC Data Error!, Re-Set CRC Data!", blockName),
                         BoxButtons::Ok);
  // Stored in command-line mode too, where no box is shown.
  PutLe32(image, crcField, crc);
}

}  // namespace

void ShowNonmainView(Context& ctx) {
  AppState& state = ctx.state;
  Controls& controls = ctx.controls;
  if (state.InfoSegCount == 0) return;
  const std::span<const uint8_t> image(ctx.images.NonmainImage);

  controls.ChkBoxEnInfoEP.Enabled = true;
  // Cleared first, so ChkBoxEnInfoEP ends ticked only when the fuse box is.
  controls.ChkBoxEnInfoEP.Checked = false;
  ctx.panel.Append("");

  const uint16_t swdPolicy = GetLe16(image, kSwdPolicyWordOffset);
  // Any policy value but kSwdAccessEnabled, 0xAABB included, ticks the fuse box.
  controls.CheckBoxFuse.Checked = swdPolicy != kSwdAccessEnabled;
  if (controls.CheckBoxFuse.Checked) controls.ChkBoxEnInfoEP.Checked = true;

  CheckAndRepairCrc(ctx, 0, BcrCrcFieldOffset(state), "BCR");
  // The BSL configuration block is checked only when InfoSegCount is above 2.
  if (state.InfoSegCount > 2) CheckAndRepairCrc(ctx, kBslCfgFirst, kBslCfgCrcFieldOffset, "BSL");

  const uint32_t last = NonmainLastOffset(state);
  // Taken after the repairs, so these sums cover the CRC fields as now stored.
  ctx.panel.Append(Format("> All NONMAIN Data CRC32 AccChkSum = 0x%08X", Crc32Ti(image, 0, last)));
  controls.InfoFlash.Visible = true;
  state.NonmainCrc16 = Crc16(image, 0, last);
  state.NonmainAcc16 = static_cast<uint16_t>(AccSum(image, 0, last));
  ctx.panel.Append(Format("> All NONMAIN Data ACC/CRC AccChkSum = 0x%04X/0x%04X.",
                          static_cast<unsigned>(state.NonmainAcc16),
                          static_cast<unsigned>(state.NonmainCrc16)));
  ctx.panel.Append("");

  // Rebuilt last, so the grid shows the repaired CRC fields.
  RebuildView(controls.InfoViewer, NonmainHexView(state));
}

void WriteReadProtectionRequest(Context& ctx) {
  PutReadProtectionRequest(ctx.images.NonmainImage, ctx.controls.CheckBoxFuse.Checked);
  ShowNonmainView(ctx);
}

BootConfig BootConfigAsSent(const Controls& controls, const Images& images, const ChipMap& chip) {
  // The record lies in the first 256 bytes of every layout.
  std::array<uint8_t, 0x100> record{};
  // Reads the first 0x100 bytes, so NonmainImage must hold at least that many.
  std::copy_n(images.NonmainImage.begin(), record.size(), record.begin());
  PutReadProtectionRequest(record, controls.CheckBoxFuse.Checked);
  return DecodeBootConfig(record, BootLayoutOf(chip));
}

}  // namespace quorlin
