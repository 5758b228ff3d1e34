/*
 * Carries out the save and load menu commands. Each command asks for a path through the prompter,
 * writes or reads a region of MainImage or NonmainImage, and reports the outcome both in the info
 * lines and in a message box. Saving chooses binary or TI-TXT by the dialog's filter index.
 * Loading a binary region file goes through a scratch buffer, so a refused file leaves the images
 * untouched. After a successful load, the matching view is rebuilt.
 */
#include "image/image_file_commands.h"

#include <algorithm>
#include <vector>

#include "image/bin_reader.h"
#include "image/image_writers.h"
#include "image/memory_views.h"
#include "image/nonmain.h"
#include "image/object_file_load.h"
#include "image/titxt_reader.h"
#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

// FilterIndex 1 selects the first entry of the save filter, the binary files; any other index
// writes TI-TXT.
constexpr int kBinaryFilter = 1;

FileDialogAnswer AskSavePath(Context& ctx) {
  FileDialogRequest request;
  request.DefaultExt = "*.bin";
  request.Filter = "All Binary Files(*.BIN)|*.BIN|MSP430 Text File(.Txt) |*.Txt";
  return ctx.prompter.SaveFile(request);
}

FileDialogAnswer AskLoadPath(Context& ctx) {
  FileDialogRequest request;
  request.Filter = kObjectFileFilter;
  return ctx.prompter.OpenFile(request);
}

// Every refusal goes both to the info lines and to an error box, so the log keeps the reason after
// the box is closed.
void Refuse(Context& ctx, const std::string& text) {
  AddInfoLine(ctx, text);
  ctx.prompter.ShowBox(BoxKind::Error, text, BoxButtons::Ok);
}

// The box after a save, or the reason it failed.
void ReportSave(Context& ctx, const std::string& path, const std::string& error) {
  if (!error.empty()) {
    Refuse(ctx, error);
    return;
  }
  ctx.prompter.ShowBox(BoxKind::Information, Format("File of %s has been saved!", path.c_str()),
                       BoxButtons::Ok);
}

// Reads a binary region file of at most room bytes into a scratch buffer, so
// that a refused or unreadable file changes nothing. Empty on failure (reported).
std::optional<std::vector<uint8_t>> ReadRegionFile(Context& ctx, const std::string& path, size_t room,
                                                   const char* region) {
  // The buffer is sized to room so that LoadBinFile can report MoreData when the file goes past
  // it; the vector is then cut down to the bytes actually read.
  std::vector<uint8_t> bytes(room);
  const BinReadResult read = LoadBinFile(path, bytes, false);
  if (!read.Error.empty()) {
    Refuse(ctx, read.Error);
    return std::nullopt;
  }
  if (read.MoreData) {
    Refuse(ctx, Format("File of %s is longer than the %s area (%zu bytes): nothing loaded!", path.c_str(),
                       region, room));
    return std::nullopt;
  }
  bytes.resize(read.BytesRead);
  return bytes;
}

}  // namespace

void SpdBtnSaveClick(Context& ctx) {
  const FileDialogAnswer answer = AskSavePath(ctx);
  if (!answer.Accepted) return;
  // The binary output covers address 0 through MainFlashEnd inclusive.
  const std::string error = answer.FilterIndex == kBinaryFilter
                                ? WriteBinRange(answer.Path, ctx.images.MainImage, 0, ctx.state.MainFlashEnd)
                                : WriteTiTxtImage(ctx, answer.Path);
  ReportSave(ctx, answer.Path, error);
}

void MenuItmSavBSLClick(Context& ctx) {
  const FileDialogAnswer answer = AskSavePath(ctx);
  if (!answer.Accepted) return;
  AddInfoLine(ctx, "Save data to  File of \"" + answer.Path + "\".");
  const AppState& s = ctx.state;
  const std::string error =
      answer.FilterIndex == kBinaryFilter
          ? WriteBinRange(answer.Path, ctx.images.MainImage, s.BslFlashStart, s.BslFlashEnd)
          : WriteTiTxtBsl(ctx, answer.Path);
  ReportSave(ctx, answer.Path, error);
}

void LoadBSLDatafromFile1Click(Context& ctx) {
  const FileDialogAnswer answer = AskLoadPath(ctx);
  if (!answer.Accepted) return;
  const std::string& path = answer.Path;
  AddInfoLine(ctx, "Load File of \"" + path + "\".");
  AppState& s = ctx.state;
  const std::string extension = UpperExtension(path);
  if (extension == ".BIN") {
    // BslFlashEnd is a 16-bit address: the file must end at 0xFFFF or below.
    const uint32_t start = s.BslFlashStart & ~(kImageRowSize - 1);
    // With 16-byte rows, a BslFlashStart of 0xFC08 gives start 0xFC00 and a room of 0x400 bytes; a
    // 0x400-byte file then sets BslFlashEnd to 0xFFFF.
    const auto bytes = ReadRegionFile(ctx, path, 0x10000 - start, "BSL");
    if (!bytes) return;
    // The bytes go to the rounded start. BslFlashStart keeps its old value, and only BslFlashEnd
    // follows the file's length.
    std::copy(bytes->begin(), bytes->end(), ctx.images.MainImage.begin() + start);
    s.BslFlashEnd = static_cast<uint16_t>(start + bytes->size() - 1);
  } else if (extension == ".TXT") {
    const ReadResult read = LoadTiTxtFile(path, ImageTarget{s, ctx.images});
    if (!read.Error.empty()) {
      Refuse(ctx, read.Error);
      return;
    }
    // A TI-TXT file sets the area to run from where its data begin up to the top of the 16-bit
    // space.
    s.BslFlashStart = static_cast<uint16_t>(read.RangeStart);
    s.BslFlashEnd = 0xFFFF;
  } else {
    // An unknown extension only marks the file label, and the view is not rebuilt.
    ctx.controls.FileLabel = Label{kInvalidFileFormatText, true};
    return;
  }
  ShowBslView(ctx);
}

void SaveNONMAINData1Click(Context& ctx) {
  const FileDialogAnswer answer = AskSavePath(ctx);
  if (!answer.Accepted) return;
  // Each segment counts as 128 bytes, capped at NonmainImage's size. For example, 4 segments give
  // a last offset of 511, while 0 segments give -1, which WriteBinRange turns into an empty file.
  const int64_t last = std::min<int64_t>(ctx.state.InfoSegCount * 128 - 1, kNonmainImageSize - 1);
  ReportSave(ctx, answer.Path, WriteBinRange(answer.Path, ctx.images.NonmainImage, 0, last));
}

void LoadNONMAINData1Click(Context& ctx) {
  const FileDialogAnswer answer = AskLoadPath(ctx);
  if (!answer.Accepted) return;
  const size_t room = std::min<size_t>(ctx.state.InfoSegCount * 128u, kNonmainImageSize);
  const auto bytes = ReadRegionFile(ctx, answer.Path, room, "NONMAIN");
  if (!bytes) return;
  // Only the file's bytes are copied, so NONMAIN bytes past the end of a shorter file keep their
  // old values.
  std::copy(bytes->begin(), bytes->end(), ctx.images.NonmainImage.begin());
  ShowNonmainView(ctx);
}

}  // namespace quorlin
