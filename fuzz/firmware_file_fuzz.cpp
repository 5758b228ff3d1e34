// A firmware file of arbitrary bytes: loading and checking it never reads or
// writes past the firmware buffer, and an accepted file announces an end at or
// above its start. The input also serves as a firmware image: the file built
// from it is accepted and unscrambles to it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "ops/firmware_file.h"
#include "wire/byte_order.h"

namespace {

// A file of this run that holds the bytes under test.
const std::string& FirmwarePath() {
  static const std::string* path = new std::string(quorlin::fuzz::MakeRunFolder() + "QuorlinX.FWR");
  return *path;
}

void Load(quorlin::Context& ctx, std::span<const uint8_t> bytes) {
  std::FILE* file = std::fopen(FirmwarePath().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
  ctx.panel.Clear();
  quorlin::LoadFirmwareFile(ctx, FirmwarePath());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorlin;
  Context& ctx = fuzz::FuzzContext();
  const std::span<const uint8_t> input(data, size);
  Load(ctx, input);
  if (ctx.state.FirmwareFileOk != 0 && ctx.state.FwEnd < ctx.state.FwStart) __builtin_trap();

  // The first two bytes name the end address and the mask word; the rest is the image.
  if (size < 2) return 0;
  FirmwareFileParts parts;
  parts.MaskWord = GetLe16(input, 0);
  const uint16_t fwEnd = static_cast<uint16_t>(std::max<unsigned>(parts.MaskWord, kFirmwareStart));
  const std::span<const uint8_t> image = input.subspan(2, std::min(size - 2, kMaxFirmwareBodyLength));
  std::copy_n(image.begin(), std::min(image.size(), parts.Key.size()), parts.Key.begin());
  const auto built = BuildFirmwareFile(image, fwEnd, parts);
  if (!built) __builtin_trap();
  Load(ctx, *built);
  if (ctx.state.FirmwareFileOk == 0 || ctx.state.FwEnd != fwEnd) __builtin_trap();
  if (!std::equal(image.begin(), image.end(), ctx.images.FirmwareImage.begin())) __builtin_trap();
  return 0;
}
