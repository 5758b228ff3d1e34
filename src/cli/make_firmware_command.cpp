// quorlin-cli make-firmware --out FILE --image F --end 0xNNNN: writes a
// programmer firmware file that the program accepts, around a binary image,
// with a fresh header mask word, key and trailer. The image is padded with
// 0xFF to cover every block the upgrade sends.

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

}  // namespace

int RunMakeFirmware(const Arguments& arguments) {
  Arguments args = arguments;
  std::string error;
  const std::optional<std::string> out = TakeOption(args, "--out", error);
  const std::optional<std::string> imagePath = TakeOption(args, "--image", error);
  const std::optional<std::string> endText = TakeOption(args, "--end", error);
  if (!error.empty()) return Fail(error);
  if (!out || !imagePath || !endText || !args.empty())
    return Fail("usage: quorlin-cli make-firmware --out FILE --image F --end 0xNNNN");

  const std::optional<uint32_t> end = ParseInteger32(*endText);
  if (!end || *end < kFirmwareStart || *end > 0xFFFF)
    return Fail("--end must be an address from 0x1000 to 0xFFFF, not " + *endText);
  const auto fwEnd = static_cast<uint16_t>(*end);

  FileBytes image = ReadFileBytes(*imagePath, kMaxFirmwareBodyLength + 1);
  if (!image.Ok) return Fail(image.Error);
  if (image.Bytes.size() > kMaxFirmwareBodyLength)
    return Fail(*imagePath + " is longer than the " + std::to_string(kMaxFirmwareBodyLength) +
                " bytes a firmware file can carry");
  // Blocks past 64 KB of firmware addresses wrap to the start, so the padding
  // never needs to pass what the file can carry.
  const size_t covered = std::min<size_t>(
      size_t{FirmwareBlockCount(kFirmwareStart, fwEnd)} * kFirmwareBlockData, kMaxFirmwareBodyLength);
  if (image.Bytes.size() < covered) image.Bytes.resize(covered, 0xFF);

  const std::optional<std::vector<uint8_t>> file = BuildFirmwareFile(image.Bytes, fwEnd, FreshParts());
  if (!file) return Fail("cannot build a firmware file from " + *imagePath);
  if (!WriteBytesFile(*out, *file, error)) return Fail(error);

  // The program's own loader must accept what was written.
  Headless headless;
  LoadFirmwareFile(*headless.ctx, *out);
  if (!headless.ctx->state.FirmwareFileOk) {
    QJsonArray lines = PanelLines(*headless.ctx);
    return Fail("the written file does not load: " +
                (lines.isEmpty() ? std::string() : lines[0].toString().toStdString()));
  }

  QJsonObject result;
  result["Path"] = QString::fromStdString(*out);
  result["Size"] = static_cast<qint64>(file->size());
  result["BodyLength"] = static_cast<qint64>(image.Bytes.size());
  result["FwEnd"] = fwEnd;
  result["Blocks"] = FirmwareBlockCount(kFirmwareStart, fwEnd);
  PrintJson(result);
  return kExitOk;
}

}  // namespace quorlin::cli
