/*
 * Builds the hex views of the main, information, BSL and NONMAIN areas from the in-memory images,
 * and derives related check-box states and checksums. Each Show function works out a HexView with
 * a first row, a row count and a first address. RebuildView then clamps that view to its image and
 * raises Generation before replacing the shown view. The cell, row-text and header functions
 * render any row of a shown view on demand. ShowInfoView and ShowBslView also store CRC and
 * additive sums in the state and the panel. They tick or clear boxes according to whether their
 * area holds any byte other than 0xFF.
 */
#include "ops/memory_views.h"

#include <algorithm>

#include "ops/nonmain_view.h"
#include "state/context.h"
#include "state/text_format.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

constexpr uint32_t kMainImageRows = kMainImageSize / kImageRowSize;
constexpr uint32_t kNonmainImageRows = kNonmainImageSize / kImageRowSize;

std::span<const uint8_t> ImageOf(const Images& images, ViewImage image) {
  if (image == ViewImage::Nonmain) return images.NonmainImage;
  return images.MainImage;
}

// A view never reaches past the end of its image.
HexView Bounded(HexView view) {
  // Example: a FirstRow past the last row is clamped to rows, which leaves RowCount at 0; a
  // negative RowCount also becomes 0.
  const uint32_t rows = view.Image == ViewImage::Nonmain ? kNonmainImageRows : kMainImageRows;
  const uint32_t first = std::min(view.FirstRow, rows);
  view.FirstRow = first;
  view.RowCount =
      static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(std::max(view.RowCount, 0)), rows - first));
  return view;
}

bool AnyNotErased(std::span<const uint8_t> bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0xFF; });
}

std::span<const uint8_t> ViewBytes(const Images& images, const HexView& view) {
  // The view must already be Bounded, or the subspan could reach past the image.
  return ImageOf(images, view.Image)
      .subspan(view.FirstRow * kImageRowSize, static_cast<size_t>(view.RowCount) * kImageRowSize);
}

}  // namespace

std::string HexByteCell(uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Example: 0x3C gives "3C".
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string HexRowText(std::span<const uint8_t, kImageRowSize> bytes) {
  std::string text;
  // Printable ASCII from 0x20 to 0x7E shows as itself; every other byte shows as a dot.
  for (uint8_t b : bytes) text.push_back(b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.');
  return text;
}

HexViewRow ViewRow(const Images& images, const HexView& view, int row) {
  // A row outside the view or past the image's end yields an empty row instead of failing.
  if (row < 0 || row >= view.RowCount) return {};
  const std::span<const uint8_t> image = ImageOf(images, view.Image);
  const size_t offset = (static_cast<size_t>(view.FirstRow) + static_cast<size_t>(row)) * kImageRowSize;
  if (offset + kImageRowSize > image.size()) return {};
  const std::span<const uint8_t, kImageRowSize> bytes(image.data() + offset, kImageRowSize);
  HexViewRow result;
  // Row r shows FirstAddress + r*kImageRowSize, zero-padded to AddressDigits hex digits, so 8
  // digits turn 0x1000 into 0x00001000.
  result.Address =
      Format("0x%.*X", view.AddressDigits,
             static_cast<unsigned>(view.FirstAddress + static_cast<uint32_t>(row) * kImageRowSize));
  for (size_t i = 0; i < kImageRowSize; ++i) result.Cells[i] = HexByteCell(bytes[i]);
  result.Text = HexRowText(bytes);
  return result;
}

std::string ViewHeaderCell(int column) {
  // Columns 1 to 16 are labelled 0 to F and column 17 heads the text column; every other column is
  // blank.
  if (column >= 1 && column <= 16) return Format("  %X", column - 1);
  return column == 17 ? "Strings" : "";
}

void RebuildView(HexView& shown, HexView view) {
  view = Bounded(view);
  // Generation grows from the shown view's value, so each rebuild differs from the previous view
  // even when its rows are the same.
  view.Generation = shown.Generation + 1;
  shown = view;
}

HexView NonmainHexView(const ChipMap& state) {
  HexView view;
  view.Image = ViewImage::Nonmain;
  // Eight rows per information segment, capped at the rows of the NONMAIN image.
  view.RowCount = static_cast<int>(std::min<uint32_t>(state.InfoSegCount * 8u, kNonmainImageRows));
  view.FirstAddress = state.InfoFlashStart;
  view.AddressDigits = 8;
  return view;
}

void ShowMainView(Controls& controls, uint32_t first, uint32_t last) {
  const uint32_t length = last - first + 1;
  HexView view;
  // FirstRow wraps at 65536 rows, and the first address is rounded down to a row boundary.
  view.FirstRow = (first / kImageRowSize) % 65536;
  // A length that ends partway through a row adds one row; for example, one byte more than a whole
  // number of rows shows one extra row.
  view.RowCount = static_cast<int>((length / kImageRowSize + (length % kImageRowSize != 0 ? 1 : 0)) & 0xFFFF);
  view.FirstAddress = first & ~(kImageRowSize - 1);
  RebuildView(controls.MainViewer, view);
}

void ShowInfoView(Context& ctx) {
  AppState& s = ctx.state;
  Controls& c = ctx.controls;
  // With no information segments, the view and its check boxes are left as they were.
  if (s.InfoSegCount == 0) return;
  c.ChkBoxEnPrtInfoEP.Enabled = true;
  c.ChkBoxEnPrtInfoEP.Checked = false;
  c.ChkBoxEnInfoEP.Enabled = true;
  c.ChkBoxEnInfoEP.Checked = false;
  c.InfoFlash.Visible = true;

  const std::span<const uint8_t> image(ctx.images.MainImage);
  // The checksums are taken from MainImage, where the information area sits at its own addresses.
  s.InfoCrc16 = Crc16(image, s.InfoFlashStart, s.InfoFlashEnd);
  s.InfoAcc16 = static_cast<uint16_t>(AccSum(image, s.InfoFlashStart, s.InfoFlashEnd));
  ctx.panel.Append(Format("> Info Flash ACC/CRC CheckSum  = 0x%.4X", static_cast<unsigned>(s.InfoAcc16)));
  ctx.panel.Append("");

  const uint32_t firstRow = (s.InfoFlashStart / kImageRowSize) & 0xFFFF;
  const uint32_t lastRow = (s.InfoFlashEnd / kImageRowSize) & 0xFFFF;
  HexView view;
  view.FirstRow = firstRow;
  view.RowCount = lastRow >= firstRow ? static_cast<int>(lastRow - firstRow + 1) : 0;
  view.FirstAddress = firstRow * kImageRowSize;
  RebuildView(c.InfoViewer, view);
  // The erase/program box is ticked only when the shown information rows hold a byte other than
  // 0xFF.
  c.ChkBoxEnInfoEP.Checked = AnyNotErased(ViewBytes(ctx.images, c.InfoViewer));

  // Families below 0x10 have the protected box cleared. Others check a window that ends at
  // InfoFlashEnd and starts kProtectedInfoSize-1 bytes below it. If that start wraps below 0 in 16
  // bits it exceeds the end, and the box is cleared.
  if (s.FamilyCode < 0x10) {
    c.ChkBoxEnPrtInfoEP.Checked = false;
  } else {
    const uint32_t end = s.InfoFlashEnd & 0xFFFF;
    const uint32_t start = (s.InfoFlashEnd - (kProtectedInfoSize - 1)) & 0xFFFF;
    c.ChkBoxEnPrtInfoEP.Checked = start <= end && AnyNotErased(image.subspan(start, end - start + 1));
  }
}

void ShowBslView(Context& ctx) {
  AppState& s = ctx.state;
  Controls& c = ctx.controls;
  HexView view;
  view.FirstRow = s.BslFlashStart / kImageRowSize;
  // Only the low 8 bits of the row difference are kept before adding 1, so the view holds 1 to 256
  // rows.
  view.RowCount = static_cast<int>((((s.BslFlashEnd - s.BslFlashStart) / kImageRowSize) & 0xFF) + 1);
  view.FirstAddress = s.BslFlashStart;
  RebuildView(c.BSL_Viewer, view);
  // BslHasData decides everything below: with no data, the checksums are not recomputed and the
  // BSL tab and boxes are hidden or cleared.
  s.BslHasData = AnyNotErased(ViewBytes(ctx.images, c.BSL_Viewer)) ? 1 : 0;
  if (s.BslHasData) {
    const std::span<const uint8_t> image(ctx.images.MainImage);
    s.BslCrc16 = Crc16(image, s.BslFlashStart, s.BslFlashEnd);
    s.BslAcc16 = static_cast<uint16_t>(AccSum(image, s.BslFlashStart, s.BslFlashEnd));
    ctx.panel.Append(Format("> BSL Flash AccChkSum  = 0x%.4X", static_cast<unsigned>(s.BslAcc16)));
    ctx.panel.Append("");
  } else {
    c.ChkBoxBSLWO.Checked = false;
  }
  const bool hasData = s.BslHasData != 0;
  c.CheckBoxBSL.Enabled = hasData;
  c.CheckBoxBSL.Checked = hasData;
  c.TabSheetBSL.Visible = hasData;
  c.ChkBoxBSLWO.Enabled = hasData;
}

void ShowImageViews(Context& ctx) {
  const AppState& s = ctx.state;
  ShowMainView(ctx.controls, s.MainFlashStart, s.MainFlashEnd);
  if (s.IsMSPM0) {
    ShowNonmainView(ctx);
  } else {
    ShowInfoView(ctx);
  }
  // The main view is always rebuilt, then NONMAIN on MSPM0 or information flash otherwise; the BSL
  // view is rebuilt only for family codes 0x80 to 0x9F.
  if (s.FamilyCode >= 0x80 && s.FamilyCode <= 0x9F) ShowBslView(ctx);
}

}  // namespace quorlin
