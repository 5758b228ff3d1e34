/*
 * Shows the main-flash checksums once an image is in place and backs two hidden tools: the
 * blank-flash CRC for a size in kilobytes and a dump of the MSB-first CRC-32 table.
 * UpdateMainChecksums formats the checksum fields of AppState only after RecomputeMainChecksums
 * has run.
 */
#include "ops/checksum_display.h"

#include "image/checksums.h"
#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {

void UpdateMainChecksums(Context& ctx) {
  AppState& s = ctx.state;
  s.ImageLoaded = 1;
  RecomputeMainChecksums(ctx.state, ctx.images);
  ctx.panel.Append("");
  ctx.panel.Append(Format("> Main Flash ACC32 ChkSum = 0x%08X.", s.ImageAcc32));
  if (s.IsMSPM0) ctx.panel.Append(Format("> Main Flash CRC32 ChkSum = 0x%08X.", s.ImageCrc32));
  // MSPM0 parts show the CRC32 as the chip checksum and other parts show the ACC32; %04X pads to
  // at least four digits and prints wider values in full.
  ctx.controls.StatusPanels[0] = PickText(ctx, TextId::FileChecksumLabel) + Format("0x%04X", s.FileAcc32);
  ctx.controls.StatusPanels[1] =
      PickText(ctx, TextId::ChipChecksumLabel) + Format("0x%04X", s.IsMSPM0 ? s.ImageCrc32 : s.ImageAcc32);
}

void ButtonXClick(Context& ctx) {
  const int kilobytes = ctx.controls.SpinEditKB.Value;
  // A value outside the spin edit's range leaves EditCRC unchanged.
  if (kilobytes < ctx.controls.SpinEditKB.MinValue || kilobytes > ctx.controls.SpinEditKB.MaxValue) return;
  ctx.controls.EditCRC.Text = Format("0x%08X", BlankCrc32Calc(static_cast<uint32_t>(kilobytes)));
}

void ButtonTClick(Context& ctx) {
  const auto table = Crc32MsbFirstTable();
  // The 256 entries go out as 32 rows of 8, each labelled with the index of its first entry: row 3
  // is labelled 8 * 3 = 24, printed as "18 : ".
  for (int i = 0; i < 32; ++i) {
    std::string line = Format("%02X : ", 8 * i);
    for (int j = 0; j < 8; ++j) line += Format("%08X ", table[8 * i + j]);
    ctx.panel.Append(line);
  }
}

}  // namespace quorlin
