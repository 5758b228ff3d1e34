#include "image/nonmain.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

#include "image/checksums.h"
#include "image/memory_views.h"
#include "state/context.h"
#include "state/text_format.h"
#include "wire/byte_order.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

struct DefaultBytes {
  uint32_t Offset;
  std::initializer_list<uint8_t> Bytes;
};

const DefaultBytes kGroupLDefaults[] = {
    {0x00, {0x01, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0x14, {0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA}},
    {0x1A, {0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA}},
    {0x20, {0xBB, 0xAA, 0xBB, 0xAA}},
    {0x86, {0xBB, 0xAA}},
    {0xB4, {0x85, 0x9D, 0xD1, 0x80}},
    {0x100, {0x01, 0x00, 0x00, 0x00, 0x17, 0x02, 0x18, 0x02, 0x01, 0x03, 0x02, 0x03, 0x93, 0x12, 0xFF, 0xFF}},
    {0x150, {0xFF, 0xFF, 0xFF, 0xFF, 0x48, 0x00, 0x95, 0xDE}},
};

const DefaultBytes kGroupCDefaults[] = {
    {0x00, {0x03, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA}},
    {0x5C, {0xDF, 0xFC, 0x40, 0x45}},
};

const DefaultBytes kGroupGAndOtherDefaults[] = {
    {0x00, {0x01, 0x00, 0x00, 0x00, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0x1E, {0xBB, 0xAA, 0xBB, 0xAA, 0xBB, 0xAA}},
    {0x5C, {0xC3, 0xDA, 0x79, 0x18}},
    {0x100, {0x01, 0x00, 0x00, 0x00, 0x17, 0x02, 0x18, 0x02, 0x01, 0x03, 0x02, 0x03, 0x93, 0x12, 0xFF, 0xFF}},
    {0x150, {0xFF, 0xFF, 0xFF, 0xFF, 0x48, 0x00, 0x95, 0xDE}},
};

// Written over the G-and-other defaults for group G only.
const DefaultBytes kGroupGOnlyDefaults[] = {
    {0x100, {0x01, 0x00, 0x00, 0x00, 0x16, 0x02, 0x15, 0x02, 0x01, 0x03, 0x02, 0x03, 0xA8, 0x12, 0xFF, 0xFF}},
    {0x154, {0x16, 0xF4, 0x7D, 0x0F}},
};

void WriteDefaults(Images& images, std::span<const DefaultBytes> defaults) {
  for (const DefaultBytes& d : defaults)
    std::copy(d.Bytes.begin(), d.Bytes.end(), images.NonmainImage.begin() + d.Offset);
}

uint32_t BlockCrc(std::span<const uint8_t> image, uint32_t first, uint32_t crcField) {
  return Crc32Ti(image, first, crcField - 1);
}

// The CRC32 of the block [first, crcField) is written to the panel and, when
// the stored field differs, stored in its place after telling the operator.
void CheckAndRepairCrc(Context& ctx, uint32_t first, uint32_t crcField, const char* blockName) {
  std::span<uint8_t> image(ctx.images.NonmainImage);
  const uint32_t crc = BlockCrc(image, first, crcField);
  AddInfoText(ctx, Format("> NONMAIN %s Configuration CRC32 = 0x%08X", blockName, crc));
  if (GetLe32(image, crcField) == crc) return;
  if (!ctx.state.CmdLineMode)
    ctx.prompter.ShowBox(BoxKind::Warning, Format("NONMAIN %s CRC Data Error!, Re-Set CRC Data!", blockName),
                         BoxButtons::Ok);
  PutLe32(image, crcField, crc);
}

// Bytes 4 to 7: the SWD policy word 0xFFFF for a read-protect request, else
// 0xAABB; the second policy word 0xAABB.
void PutReadProtectionRequest(std::span<uint8_t> nonmain, bool readProtect) {
  nonmain[kSwdPolicyWordOffset] = readProtect ? kSwdReadProtectByte : kSwdAccessEnabledLow;
  nonmain[kSwdPolicyWordOffset + 1] = readProtect ? kSwdReadProtectByte : kSwdAccessEnabledHigh;
  nonmain[kSecondPolicyWordOffset] = kSwdAccessEnabledLow;
  nonmain[kSecondPolicyWordOffset + 1] = kSwdAccessEnabledHigh;
}

}  // namespace

NonmainGroup NonmainGroupOfName(const std::string& chipName) {
  if (chipName.starts_with("MSPM0L122") || chipName.starts_with("MSPM0L222")) return NonmainGroup::L;
  if (chipName.starts_with("MSPM0C")) return NonmainGroup::C;
  if (chipName.starts_with("MSPM0G")) return NonmainGroup::G;
  return NonmainGroup::Other;
}

uint32_t BcrCrcFieldOffset(const AppState& state) {
  return (state.ChipVariant & 0x80) ? kBcrCrcFieldOffsetGroupL : kBcrCrcFieldOffset;
}

uint32_t NonmainLastOffset(const AppState& state) {
  if (state.InfoFlashEnd < state.InfoFlashStart) return kNonmainImageSize - 1;
  return std::min(state.InfoFlashEnd - state.InfoFlashStart, kNonmainImageSize - 1);
}

void NonmainDefaults(Images& images, const std::string& chipName) {
  images.NonmainImage.fill(0xFF);
  switch (NonmainGroupOfName(chipName)) {
    case NonmainGroup::L:
      WriteDefaults(images, kGroupLDefaults);
      break;
    case NonmainGroup::C:
      WriteDefaults(images, kGroupCDefaults);
      break;
    case NonmainGroup::G:
      WriteDefaults(images, kGroupGAndOtherDefaults);
      WriteDefaults(images, kGroupGOnlyDefaults);
      break;
    case NonmainGroup::Other:
      WriteDefaults(images, kGroupGAndOtherDefaults);
      break;
  }
}

void ShowNonmainView(Context& ctx) {
  AppState& state = ctx.state;
  Controls& controls = ctx.controls;
  if (state.InfoSegCount == 0) return;
  const std::span<const uint8_t> image(ctx.images.NonmainImage);

  controls.ChkBoxEnInfoEP.Enabled = true;
  controls.ChkBoxEnInfoEP.Checked = false;
  AddInfoText(ctx, "");

  const uint16_t swdPolicy = GetLe16(image, kSwdPolicyWordOffset);
  controls.CheckBoxFuse.Checked = swdPolicy != kSwdAccessEnabled;
  if (controls.CheckBoxFuse.Checked) controls.ChkBoxEnInfoEP.Checked = true;

  CheckAndRepairCrc(ctx, 0, BcrCrcFieldOffset(state), "BCR");
  if (state.InfoSegCount > 2) CheckAndRepairCrc(ctx, kBslCfgFirst, kBslCfgCrcFieldOffset, "BSL");

  const uint32_t last = NonmainLastOffset(state);
  AddInfoText(ctx, Format("> All NONMAIN Data CRC32 AccChkSum = 0x%08X", Crc32Ti(image, 0, last)));
  controls.InfoFlash.Visible = true;
  state.NonmainCrc16 = Crc16(image, 0, last);
  state.NonmainAcc16 = static_cast<uint16_t>(AccSum(image, 0, last));
  AddInfoText(ctx,
              Format("> All NONMAIN Data ACC/CRC AccChkSum = 0x%04X/0x%04X.",
                     static_cast<unsigned>(state.NonmainAcc16), static_cast<unsigned>(state.NonmainCrc16)));
  AddInfoText(ctx, "");

  RebuildView(controls.InfoViewer, NonmainHexView(state));
}

void SealNonmainCrcs(const AppState& state, std::span<uint8_t> image) {
  if (image.size() < kNonmainImageSize) return;
  const uint32_t bcrField = BcrCrcFieldOffset(state);
  PutLe32(image, bcrField, BlockCrc(image, 0, bcrField));
  if (state.InfoSegCount > 2)
    PutLe32(image, kBslCfgCrcFieldOffset, BlockCrc(image, kBslCfgFirst, kBslCfgCrcFieldOffset));
}

void WriteReadProtectionRequest(Context& ctx) {
  PutReadProtectionRequest(ctx.images.NonmainImage, ctx.controls.CheckBoxFuse.Checked);
  ShowNonmainView(ctx);
}

BootConfig BootConfigAsSent(const Context& ctx) {
  // The record lies in the first 256 bytes of every layout.
  std::array<uint8_t, 0x100> record{};
  std::copy_n(ctx.images.NonmainImage.begin(), record.size(), record.begin());
  PutReadProtectionRequest(record, ctx.controls.CheckBoxFuse.Checked);
  return DecodeBootConfig(record, BootLayoutOf(ctx.state));
}

}  // namespace quorlin
