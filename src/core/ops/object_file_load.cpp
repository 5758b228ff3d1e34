#include "ops/object_file_load.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "image/bin_reader.h"
#include "image/checksums.h"
#include "image/elf_reader.h"
#include "image/hex_reader.h"
#include "image/images.h"
#include "image/object_format.h"
#include "image/srec_reader.h"
#include "image/titxt_reader.h"
#include "ops/checksum_display.h"
#include "ops/chip_locks.h"
#include "ops/memory_views.h"
#include "state/context.h"
#include "state/message_panel.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

void AddLoadSummary(Context& ctx) {
  const AppState& s = ctx.state;
  ctx.panel.Append("");
  ctx.panel.Append(FormatText(ctx, TextId::FileRangeLine, s.FileRangeStart, s.FileRangeEnd));
  ctx.panel.Append(FormatText(ctx, TextId::FileCrc32Line, s.FileCrc32));
  ctx.panel.Append(FormatText(ctx, TextId::FileAcc32Line, s.FileAcc32));
}

// The standard CRC-32 of the file's first MiB of raw bytes; 0 when it cannot be read.
std::string ComputeFileCrc32(ImageSums& sums, const std::string& path) {
  std::vector<uint8_t> scratch(kBinReadLimit);
  const BinReadResult raw = LoadBinFile(path, scratch, false);
  sums.FileCrc32 = (raw.BytesRead == 0 || !raw.Error.empty())
                       ? 0
                       : Crc32File(scratch, 0, static_cast<uint32_t>(raw.BytesRead - 1));
  return raw.Error;
}

// Where the bytes of a binary file landed. Its image starts at position 0 of
// MainImage; an erased byte (0xFF) is the only way it can leave a gap, so
// only the others count as data.
ChipCoverage CoverBinImage(const ChipMap& s, const Images& images, size_t bytesRead) {
  ChipCoverage coverage;
  const uint32_t base = s.IsMSPM0 ? s.MainFlashStart : 0;
  for (size_t i = 0; i < bytesRead; ++i)
    if (images.MainImage[i] != 0xFF) CoverBytes(coverage, s, base + static_cast<uint32_t>(i), 1);
  return coverage;
}

// Runs the reader of the format (an ELF file comes checked) and sets the
// file values from what it read. False when no reader takes the file.
bool ReadByFormat(AppState& s, Images& images, const std::string& path, ObjectFormat format,
                  const ElfFile& elf, const LineErrorHandler& onLineError, ChipCoverage& coverage,
                  std::string& error) {
  if (format == ObjectFormat::Bin) {
    const BinReadResult bin = LoadBinFile(path, images.MainImage, true);
    error = bin.Error;
    s.FileAcc32 = bin.Sum;
    s.FileRangeStart = s.MainFlashStart;
    s.FileRangeEnd = s.MainFlashStart + static_cast<uint32_t>(bin.BytesRead) - 1;
    coverage = CoverBinImage(s, images, bin.BytesRead);
    return true;
  }
  const ImageTarget target{s, images};
  ReadResult text;
  switch (format) {
    case ObjectFormat::Hex:
      text = LoadHexFile(path, target, onLineError);
      break;
    case ObjectFormat::SRec:
      text = LoadSRecFile(path, target, onLineError);
      break;
    case ObjectFormat::TiTxt:
      text = LoadTiTxtFile(path, target);
      break;
    case ObjectFormat::Elf:
      text = PlaceElfSegments(elf, target);
      break;
    default:
      return false;
  }
  error = text.Error;
  s.FileAcc32 = text.Sum;
  s.FileRangeStart = text.RangeStart;
  s.FileRangeEnd = text.RangeEnd;
  if (text.NonmainSeen) s.NonmainInFile = 1;
  coverage = std::move(text.Coverage);
  return true;
}

// Names every range of the file that no memory of the chip holds: such an
// image is refused for programming.
void ReportOutsideRanges(Context& ctx, const ChipCoverage& coverage) {
  if (coverage.OutsideRangeCount == 0) return;
  const uint32_t count = coverage.OutsideRangeCount;
  AddInfoLine(ctx.panel, ctx.clock, FormatText(ctx, TextId::FileOutsideChip, count));
  for (const AddressRange& range : coverage.Outside) {
    ctx.panel.Append(FormatText(ctx, TextId::FileOutsideRangeLine, range.Start, range.End));
  }
  const uint32_t more = count - static_cast<uint32_t>(coverage.Outside.size());
  if (more > 0) ctx.panel.Append(FormatText(ctx, TextId::FileMoreRangesLine, more));
}

std::string LoadFileLine(const std::string& path) {
  return "Load File of \"" + path + "\".";
}

void RefuseFileType(Context& ctx) {
  ctx.state.ImageLoaded = 0;
  ctx.controls.FileLabel = Label{PickText(ctx, TextId::InvalidFileFormat), true};
  AddInfoLine(ctx.panel, ctx.clock, PickText(ctx, TextId::InvalidFileFormat));
}

// An unreadable file loads nothing: the images go back to what ResetImages
// left (NONMAIN included) and the file does not count as loaded.
void DiscardFailedLoad(Context& ctx, const std::vector<uint8_t>& nonmainBefore, const std::string& error) {
  ResetImages(ctx.images, ctx.state);
  if (ctx.state.IsMSPM0)
    std::copy(nonmainBefore.begin(), nonmainBefore.end(), ctx.images.NonmainImage.begin());
  AppState& s = ctx.state;
  s.ImageLoaded = 0;
  s.NonmainInFile = 0;
  s.FileAcc32 = 0;
  s.FileCrc32 = 0;
  s.FileRangeStart = 0;
  s.FileRangeEnd = 0;
  AddInfoLine(ctx.panel, ctx.clock, error);
}

}  // namespace

void RefreshImageViews(Context& ctx) {
  ShowImageViews(ctx);
  ctx.controls.ActiveChipPage = ChipPage::TabSheetChip;
}

ObjectFileLoad LoadObjectFileAt(Context& ctx, const std::string& path, const BadLineAnswer& onBadLine) {
  AppState& s = ctx.state;
  ObjectFileLoad load;
  if (s.IsMSPM0) s.NonmainInFile = 0;

  // An ELF file is read and checked whole before the images are touched: a
  // refused one keeps the loaded image.
  const ObjectFormat format = ChooseObjectFormat(path);
  const ElfFile elf = format == ObjectFormat::Elf ? ReadElfFile(path, s.IsMSPM0 != 0) : ElfFile{};
  if (!elf.Usable()) {
    AddInfoLine(ctx.panel, ctx.clock, LoadFileLine(path));
    load.Error = elf.Error.empty() ? ElfRefusalText(ctx, elf) : elf.Error;
    AddInfoLine(ctx.panel, ctx.clock, load.Error);
    load.Result = elf.Error.empty() ? ObjectFileLoad::Outcome::Refused : ObjectFileLoad::Outcome::Unreadable;
    return load;
  }

  // NONMAIN survives ResetImages on an MSPM0; keep it to restore after a failed read.
  const std::vector<uint8_t> nonmainBefore(ctx.images.NonmainImage.begin(), ctx.images.NonmainImage.end());
  ResetImages(ctx.images, s);
  ctx.controls.FileLabel = Label{"", false};
  AddInfoLine(ctx.panel, ctx.clock, LoadFileLine(path));
  s.ObjFileName = FileNameOf(path);
  s.ProjectFileName.clear();
  ctx.controls.StatusPanels[2] = path;
  s.FileAcc32 = 0;
  s.FileLineErrorCount = 0;
  s.FileOutsideRangeCount = 0;

  // Only a regular file loads: a FIFO or a device would be read twice (the
  // records, then the raw CRC-32) and could block for ever.
  std::error_code typeError;
  const std::filesystem::file_status type = std::filesystem::status(path, typeError);
  if (std::filesystem::exists(type) && !std::filesystem::is_regular_file(type)) {
    load.Error = path + ": not a regular file";
    DiscardFailedLoad(ctx, nonmainBefore, load.Error);
    load.Result = ObjectFileLoad::Outcome::Unreadable;
    return load;
  }

  const LineErrorHandler onLineError = [&onBadLine, &load](uint32_t line, int code) {
    ++load.LineErrorCount;
    if (load.LineErrors.size() < kMaxLineErrorsKept) load.LineErrors.push_back({line, code});
    load.Aborted = !onBadLine(line, code);
    return !load.Aborted;
  };
  std::string error;
  ChipCoverage coverage;
  if (!ReadByFormat(ctx.state, ctx.images, path, format, elf, onLineError, coverage, error)) {
    RefuseFileType(ctx);
    // The checksum of the raw file is taken all the same.
    load.Error = ComputeFileCrc32(ctx.state, path);
    if (!load.Error.empty()) AddInfoLine(ctx.panel, ctx.clock, load.Error);
    load.Result = ObjectFileLoad::Outcome::RefusedExtension;
    return load;
  }
  if (error.empty()) error = ComputeFileCrc32(ctx.state, path);
  if (!error.empty()) {
    DiscardFailedLoad(ctx, nonmainBefore, error);
    load.Result = ObjectFileLoad::Outcome::Unreadable;
    load.Error = error;
    return load;
  }

  load.OutsideChip = coverage.Outside;
  load.OutsideRangeCount = coverage.OutsideRangeCount;
  ReportOutsideRanges(ctx, coverage);
  if (coverage.BytesInChip == 0) {
    // An empty file would program nothing at all and still report success.
    load.Error = PickText(ctx, TextId::FileNoData);
    DiscardFailedLoad(ctx, nonmainBefore, load.Error);
    load.Result = ObjectFileLoad::Outcome::NoData;
    return load;
  }
  s.FileLineErrorCount = load.LineErrorCount;
  s.FileOutsideRangeCount = coverage.OutsideRangeCount;

  AddLoadSummary(ctx);
  UpdateMainChecksums(ctx);
  RefreshImageViews(ctx);
  PostLockNotice(ctx);
  load.Result = ObjectFileLoad::Outcome::Loaded;
  return load;
}

std::string ImageRefusalText(const Context& ctx) {
  const AppState& s = ctx.state;
  if (s.FileLineErrorCount != 0) {
    return FormatText(ctx, TextId::FileBadLines, s.FileLineErrorCount);
  }
  if (s.FileOutsideRangeCount != 0) {
    return PickText(ctx, TextId::FileOutsideChipRefused);
  }
  return "";
}

}  // namespace quorlin
