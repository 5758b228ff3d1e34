// A project file of arbitrary bytes: decoding it, and loading it into the
// images when it decodes. A file that decodes encodes again to one that
// decodes to the same contents.
#include <span>

#include "fuzz_support.h"
#include "image/project_file.h"
#include "ops/project_commands.h"
#include "seams/random.h"

namespace {

bool SameContents(const quorlin::ProjectFile& a, const quorlin::ProjectFile& b) {
  return a.ModelCode == b.ModelCode && a.ChipName == b.ChipName && a.ObjFileName == b.ObjFileName &&
         a.ImageAcc32 == b.ImageAcc32 && a.FileCrc32 == b.FileCrc32 && a.CountLimit == b.CountLimit &&
         a.FlagByte1 == b.FlagByte1 && a.FlagByte2 == b.FlagByte2 && a.MainFlashStart == b.MainFlashStart &&
         a.Cfg == b.Cfg && a.Main == b.Main && a.InfoData == b.InfoData && a.Bsl == b.Bsl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  const std::span<const uint8_t> bytes(data, size);
  ProjectFile project;
  if (DecodeProjectFile(bytes, project) == kProjectOk) {
    RandomSource random;
    random.Seed(static_cast<uint32_t>(size));
    ProjectFile again;
    if (DecodeProjectFile(EncodeProjectFile(project, random), again) != kProjectOk) __builtin_trap();
    if (!SameContents(project, again)) __builtin_trap();
  }
  Context& ctx = fuzz::FuzzContext();
  ctx.panel.Clear();
  static_cast<void>(LoadProjectBytes(ctx, bytes));
  return 0;
}
