/*
 * Loads the MSPM0 flash driver. State is cleared first, the path comes from the chip name, and the
 * file must exist. It is read up to one byte past the limit, must fall within the size range, and
 * is copied into DriverImage, unscrambled and checked. DriverLoaded is set only after every check
 * passes, so any early return leaves it clear.
 */
#include "ops/driver_file_load.h"

#include <algorithm>
#include <filesystem>

#include "image/driver_file.h"
#include "image/file_bytes.h"
#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

const char kCorruptedText[] = "Driver Data Check Error, File may be corrupted!";
const char kDriverFolderAndName[] = "OrvaneDRVs/MSPM0LXFDRV.QDR";

void ShowDriverBox(Prompter& prompter, const std::string& text) {
  prompter.ShowBox(BoxKind::Warning, text, BoxButtons::Ok);
}

}  // namespace

std::string DriverFilePath(Prompter& prompter, const RunState& run, const std::string& chipName) {
  // substr clamps its count, so a name shorter than six characters just fails the comparison.
  const std::string family = chipName.substr(0, 6);
  if (family == "MSPM0C" || family == "MSPM0G" || family == "MSPM0L")
    return run.ProgramDir + kDriverFolderAndName;
  ShowDriverBox(prompter, "Error Chip or Driver not exists!");
  return {};
}

void LoadDriverFile(Context& ctx) {
  AppState& state = ctx.state;
  state.DriverLoaded = 0;
  // The size describes the image; it must not outlive the image it described.
  state.DriverFileSize = 0;
  // Bytes past the end of the file stay 0xFF.
  ctx.images.DriverImage.fill(0xFF);

  state.DriverFileName = DriverFilePath(ctx.prompter, ctx.state, state.ChipName);
  if (state.DriverFileName.empty()) {
    // DriverFilePath has already shown its own box, so the operator sees a second one.
    ShowDriverBox(ctx.prompter, PickText(ctx, TextId::DriverNotFound));
    return;
  }
  std::error_code error;
  if (!std::filesystem::exists(state.DriverFileName, error)) {
    ShowDriverBox(ctx.prompter,
                  Format("File \"%s\" is not exists, please check it!", state.DriverFileName.c_str()));
    return;
  }
  // One byte more than the largest acceptable file tells an oversized file apart.
  const FileBytes file = ReadFileBytes(state.DriverFileName, kMaxDriverFileSize + 1);
  if (!file.Ok) {
    ShowDriverBox(ctx.prompter, file.Error);
    return;
  }
  const size_t size = file.Bytes.size();
  if (size < kDriverFileOverhead || size > kMaxDriverFileSize) {
    ShowDriverBox(ctx.prompter, kCorruptedText);
    return;
  }
  std::copy(file.Bytes.begin(), file.Bytes.end(), ctx.images.DriverImage.begin());
  state.DriverFileSize = static_cast<uint16_t>(size);
  // The size is passed so that only the file's bytes are unscrambled and checked.
  UnscrambleDriverImage(ctx.images, size);
  if (!DriverImageConsistent(ctx.images, size)) {
    ShowDriverBox(ctx.prompter, kCorruptedText);
    return;
  }
  state.DriverLoaded = 1;
}

}  // namespace quorlin
