// A flash driver file of arbitrary bytes: loading, unscrambling and checking
// it, then finding every step's piece of it for a command.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "image/driver_file.h"
#include "ops/driver_file_load.h"
#include "state/step_codes.h"

namespace {

// A program folder of this run holding the driver folder.
const std::string& ProgramDir() {
  static const std::string* dir = [] {
    auto* path = new std::string(quorlin::fuzz::MakeRunFolder());
    std::filesystem::create_directories(*path + "OrvaneDRVs");
    return path;
  }();
  return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  Context& ctx = fuzz::FuzzContext();
  ctx.panel.Clear();
  ctx.state.ProgramDir = ProgramDir();
  ctx.state.ChipName = "MSPM0L1306";
  ctx.state.UsesFlashDriver = 1;
  ctx.images.DriverImage.fill(0xFF);
  const std::string path = DriverFilePath(ctx.prompter, ctx.state, ctx.state.ChipName);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  LoadDriverFile(ctx);
  for (const StepCode step :
       {StepCode::BlankCheck, StepCode::Erase, StepCode::ProgramMain, StepCode::Verify, StepCode::WriteConfig,
        StepCode::ReadMain, StepCode::ReadInfo, StepCode::ReadBsl, StepCode::ReadNonmain})
    if (const auto piece = DriverPieceForStep(ctx.images, step, 4096)) {
      const auto bytes = DriverPieceBytes(ctx.images, *piece);
      if (bytes.size() != piece->Length) __builtin_trap();
    }
  return 0;
}
