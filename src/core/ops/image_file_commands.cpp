/*
 * Carries out file saves and region loads for a path already chosen. Each returns an error string
 * that is empty on success; a failure is also written to the panel through Refuse. Saves choose
 * between a binary range writer and a TI-TXT writer. The BSL and NONMAIN binary loads go through
 * ReadRegionFile into a scratch buffer sized to the region, so a failed or oversized file leaves
 * the images and state untouched. After a successful load, ShowBslView or ShowNonmainView redraws
 * the region.
 */
#include "ops/image_file_commands.h"

#include <algorithm>
#include <vector>

#include "image/bin_reader.h"
#include "image/image_writers.h"
#include "image/titxt_reader.h"
#include "ops/memory_views.h"
#include "ops/nonmain_view.h"
#include "ops/object_file_load.h"
#include "state/context.h"
#include "state/text_format.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

// Logs the text and hands it back, so callers can report it and return it in one expression.
std::string Refuse(MessagePanel& panel, const Clock& clock, const std::string& text) {
  AddInfoLine(panel, clock, text);
  return text;
}

// Reads a binary region file of at most room bytes into a scratch buffer, so
// that a refused or unreadable file changes nothing. Empty on failure (reported).
std::optional<std::vector<uint8_t>> ReadRegionFile(MessagePanel& panel, const Clock& clock,
                                                   const std::string& path, size_t room, const char* region,
                                                   std::string& error) {
  std::vector<uint8_t> bytes(room);
  const BinReadResult read = LoadBinFile(path, bytes, false);
  if (!read.Error.empty()) {
    error = Refuse(panel, clock, read.Error);
    return std::nullopt;
  }
  // MoreData means the file held more than room bytes; refusing it here keeps an oversized file
  // from loading partway.
  if (read.MoreData) {
    error = Refuse(panel, clock,
                   Format("File of %s is longer than the %s area (%zu bytes): nothing loaded!", path.c_str(),
                          region, room));
    return std::nullopt;
  }
  // A shorter file is trimmed to the bytes actually read, so only those are copied and counted
  // into the region's end.
  bytes.resize(read.BytesRead);
  return bytes;
}

}  // namespace

std::string SaveMainImageFile(Context& ctx, const std::string& path, ImageFileFormat format) {
  const std::string error = format == ImageFileFormat::Binary
                                ? WriteBinRange(path, ctx.images.MainImage, 0, ctx.state.MainFlashEnd)
                                : WriteTiTxtImage(ctx.state, ctx.images, path);
  // An empty error passes through unchanged; a failure is logged once, here, and returned.
  return error.empty() ? error : Refuse(ctx.panel, ctx.clock, error);
}

std::string SaveBslFile(Context& ctx, const std::string& path, ImageFileFormat format) {
  AddInfoLine(ctx.panel, ctx.clock, "Save data to  File of \"" + path + "\".");
  const AppState& s = ctx.state;
  const std::string error = format == ImageFileFormat::Binary
                                ? WriteBinRange(path, ctx.images.MainImage, s.BslFlashStart, s.BslFlashEnd)
                                : WriteTiTxtBsl(ctx.state, ctx.images, path);
  return error.empty() ? error : Refuse(ctx.panel, ctx.clock, error);
}

std::string LoadBslFile(Context& ctx, const std::string& path) {
  AddInfoLine(ctx.panel, ctx.clock, "Load File of \"" + path + "\".");
  AppState& s = ctx.state;
  const std::string extension = UpperExtension(path);
  std::string error;
  if (extension == ".BIN") {
    // BslFlashEnd is a 16-bit address: the file must end at 0xFFFF or below.
    const uint32_t start = s.BslFlashStart & ~(kImageRowSize - 1);
    // The start is rounded down to a row boundary. Example: a row start of 0x1000 leaves room for
    // 0x10000-0x1000 = 0xF000 bytes, and a 0x200-byte file then sets BslFlashEnd to 0x1000+0x200-1
    // = 0x11FF.
    const auto bytes = ReadRegionFile(ctx.panel, ctx.clock, path, 0x10000 - start, "BSL", error);
    if (!bytes) return error;
    std::copy(bytes->begin(), bytes->end(), ctx.images.MainImage.begin() + start);
    // BslFlashStart is not changed; only the end follows the file's length.
    s.BslFlashEnd = static_cast<uint16_t>(start + bytes->size() - 1);
  } else if (extension == ".TXT") {
    const ReadResult read = LoadTiTxtFile(path, ImageTarget{s, ctx.images});
    if (!read.Error.empty()) return Refuse(ctx.panel, ctx.clock, read.Error);
    // A TI-TXT file places its bytes by their own addresses; the BSL area then starts at the
    // file's first address and is taken to run to 0xFFFF.
    s.BslFlashStart = static_cast<uint16_t>(read.RangeStart);
    s.BslFlashEnd = 0xFFFF;
  } else {
    // An unknown extension only sets the label and returns an empty error, so the caller shows no
    // box and the view is not redrawn.
    ctx.controls.FileLabel = Label{PickText(ctx, TextId::InvalidFileFormat), true};
    return error;
  }
  ShowBslView(ctx);
  return error;
}

std::string SaveNonmainFile(Context& ctx, const std::string& path) {
  // The saved length is InfoSegCount segments of kInfoSegmentSize bytes, capped at the size of
  // NonmainImage.
  const int64_t last =
      std::min<int64_t>(ctx.state.InfoSegCount * kInfoSegmentSize - 1, kNonmainImageSize - 1);
  const std::string error = WriteBinRange(path, ctx.images.NonmainImage, 0, last);
  return error.empty() ? error : Refuse(ctx.panel, ctx.clock, error);
}

std::string LoadNonmainFile(Context& ctx, const std::string& path) {
  // The same limit as the save, so a file saved here fits back on the same device.
  const size_t room = std::min<size_t>(ctx.state.InfoSegCount * kInfoSegmentSize, kNonmainImageSize);
  std::string error;
  const auto bytes = ReadRegionFile(ctx.panel, ctx.clock, path, room, "NONMAIN", error);
  if (!bytes) return error;
  // Bytes past the end of a shorter file keep their previous contents.
  std::copy(bytes->begin(), bytes->end(), ctx.images.NonmainImage.begin());
  ShowNonmainView(ctx);
  return error;
}

}  // namespace quorlin
