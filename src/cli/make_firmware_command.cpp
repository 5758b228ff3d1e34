// quorlin-cli make-firmware --out FILE --image F --end 0xNNNN: writes a
// programmer firmware file that the program accepts, around a binary image,
// with a fresh header mask word, key and trailer. The image is padded with
// 0xFF to cover every block the upgrade sends.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <random>

#include "cli_support.h"
#include "commands.h"
#include "image/file_bytes.h"
#include "ops/firmware_file.h"
#include "state/integer_text.h"

namespace quorlin::cli {
namespace {

constexpr size_t kFirmwareBlockData = 2048;

template <size_t N>
void FillRandom(std::array<uint8_t, N>& bytes, std::random_device& source) {
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(source());
}

FirmwareFileParts FreshParts() {
  std::random_device source;
  FirmwareFileParts parts;
  parts.MaskWord = static_cast<uint16_t>(source());
  FillRandom(parts.Unread, source);
  FillRandom(parts.Key, source);
  FillRandom(parts.Trailer, source);
  return parts;
}

struct MakeFirmwareRequest {
  std::string Out;
  std::string Image;
  std::string End;
};

int RunMakeFirmware(const MakeFirmwareRequest& request) {
  std::string error;

  const std::optional<uint32_t> end = ParseInteger32(request.End);
  if (!end || *end < kFirmwareStart || *end > 0xFFFF)
    return Fail("--end must be an address from 0x1000 to 0xFFFF, not " + request.End);
  const auto fwEnd = static_cast<uint16_t>(*end);

  FileBytes image = ReadFileBytes(request.Image, kMaxFirmwareBodyLength + 1);
  if (!image.Ok) return Fail(image.Error);
  if (image.Bytes.size() > kMaxFirmwareBodyLength)
    return Fail(request.Image + " is longer than the " + std::to_string(kMaxFirmwareBodyLength) +
                " bytes a firmware file can carry");
  // Blocks past 64 KB of firmware addresses wrap to the start, so the padding
  // never needs to pass what the file can carry.
  const size_t covered = std::min<size_t>(
      size_t{FirmwareBlockCount(kFirmwareStart, fwEnd)} * kFirmwareBlockData, kMaxFirmwareBodyLength);
  if (image.Bytes.size() < covered) image.Bytes.resize(covered, 0xFF);

  const std::optional<std::vector<uint8_t>> file = BuildFirmwareFile(image.Bytes, fwEnd, FreshParts());
  if (!file) return Fail("cannot build a firmware file from " + request.Image);
  if (!WriteBytesFile(request.Out, *file, error)) return Fail(error);

  // The program's own loader must accept what was written.
  Headless headless;
  LoadFirmwareFile(*headless.ctx, request.Out);
  if (!headless.ctx->state.FirmwareFileOk) {
    QJsonArray lines = PanelLines(*headless.ctx);
    return Fail("the written file does not load: " +
                (lines.isEmpty() ? std::string() : lines[0].toString().toStdString()));
  }

  QJsonObject result;
  result["Path"] = QString::fromStdString(request.Out);
  result["Size"] = static_cast<qint64>(file->size());
  result["BodyLength"] = static_cast<qint64>(image.Bytes.size());
  result["FwEnd"] = fwEnd;
  result["Blocks"] = FirmwareBlockCount(kFirmwareStart, fwEnd);
  PrintJson(result);
  return kExitOk;
}

}  // namespace

void AddMakeFirmwareCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "make-firmware", "Write a programmer firmware file that the program accepts, around a binary image");
  auto request = std::make_shared<MakeFirmwareRequest>();
  command->add_option("--out", request->Out, "The firmware file to write")->required();
  command->add_option("--image", request->Image, "The binary firmware image")->required();
  command->add_option("--end", request->End, "The firmware's last address, 0x1000 to 0xFFFF")
      ->type_name("0xNNNN")
      ->required();
  command->callback([request, &exitCode] { exitCode = RunMakeFirmware(*request); });
}

}  // namespace quorlin::cli
