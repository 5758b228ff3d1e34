#include "image/driver_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "image/file_bytes.h"
#include "state/context.h"
#include "state/text_format.h"
#include "wire/byte_order.h"
#include "wire/checks.h"
#include "state/step_codes.h"

namespace quorlin {
namespace {

const char kCorruptedText[] = "Driver Data Check Error, File may be corrupted!";
const char kDriverFolderAndName[] = "OrvaneDRVs/MSPM0LXFDRV.QDR";

void ShowDriverBox(Context& ctx, const std::string& text) {
  ctx.prompter.ShowBox(BoxKind::Warning, text, BoxButtons::Ok);
}

// Unscrambles the rows that cover a file of `size` bytes; the last row may
// reach past the file into the 0xFF fill, never past DriverImage.
void UnscrambleDriverImage(Images& images, size_t size) {
  std::array<uint8_t, kDriverKeySize> key;
  std::copy_n(images.DriverImage.begin() + kDriverKeyOffset, kDriverKeySize, key.begin());
  const size_t rows = (size - 1) / 16 + 1;
  for (size_t position = kDriverScrambledFrom; position < kDriverScrambledFrom + rows * 16; ++position)
    images.DriverImage[position] ^= DriverScrambleMask(static_cast<uint32_t>(position), key);
}

// The three checks of an unscrambled file of `size` bytes, magic first.
bool DriverImageConsistent(const Images& images, size_t size) {
  const std::span<const uint8_t> image(images.DriverImage);
  if (std::memcmp(image.data(), kDriverMagic, kDriverMagicSize) != 0) return false;
  const uint16_t dataLength = GetLe16(image, kDriverDataLengthOffset);
  // The size test comes before the check word so that the check never reads past the file.
  if (size != dataLength + kDriverFileOverhead) return false;
  const uint16_t checkWord =
      dataLength == 0 ? 0 : Crc16(image, kDriverDataOffset, kDriverDataOffset + dataLength - 1);
  return checkWord == GetLe16(image, kDriverCheckWordOffset);
}

}  // namespace

std::string DriverFilePath(Context& ctx, const std::string& chipName) {
  const std::string family = chipName.substr(0, 6);
  if (family == "MSPM0C" || family == "MSPM0G" || family == "MSPM0L")
    return ctx.state.ProgramDir + kDriverFolderAndName;
  ShowDriverBox(ctx, "Error Chip or Driver not exists!");
  return {};
}

void LoadDriverFile(Context& ctx) {
  AppState& state = ctx.state;
  state.DriverLoaded = 0;
  // The size describes the image; it must not outlive the image it described.
  state.DriverFileSize = 0;
  ctx.images.DriverImage.fill(0xFF);

  state.DriverFileName = DriverFilePath(ctx, state.ChipName);
  if (state.DriverFileName.empty()) {
    ShowDriverBox(ctx, PickText(ctx, TextId::DriverNotFound));
    return;
  }
  std::error_code error;
  if (!std::filesystem::exists(state.DriverFileName, error)) {
    ShowDriverBox(ctx, Format("File \"%s\" is not exists, please check it!", state.DriverFileName.c_str()));
    return;
  }
  // One byte more than the largest acceptable file tells an oversized file apart.
  const FileBytes file = ReadFileBytes(state.DriverFileName, kMaxDriverFileSize + 1);
  if (!file.Ok) {
    ShowDriverBox(ctx, file.Error);
    return;
  }
  const size_t size = file.Bytes.size();
  if (size < kDriverFileOverhead || size > kMaxDriverFileSize) {
    ShowDriverBox(ctx, kCorruptedText);
    return;
  }
  std::copy(file.Bytes.begin(), file.Bytes.end(), ctx.images.DriverImage.begin());
  state.DriverFileSize = static_cast<uint16_t>(size);
  UnscrambleDriverImage(ctx.images, size);
  if (!DriverImageConsistent(ctx.images, size)) {
    ShowDriverBox(ctx, kCorruptedText);
    return;
  }
  state.DriverLoaded = 1;
}

uint8_t DriverScrambleMask(uint32_t position, std::span<const uint8_t, kDriverKeySize> key) {
  const uint32_t offset = position - kDriverScrambledFrom;
  return static_cast<uint8_t>(DriverMask ^ ((offset / 16) & 0xFF) ^ key[offset % 16]);
}

std::optional<uint32_t> DriverDescriptorOffset(StepCode stepCode) {
  switch (stepCode) {
    case StepCode::BlankCheck:
      return 32;
    case StepCode::Verify:
      return 36;
    case StepCode::Erase:
      return 40;
    case StepCode::ProgramMain:
    case StepCode::ProgramInfo:
      return 44;
    case StepCode::WriteConfig:
      return kNonmainWriteDescriptorOffset;
    default:
      return std::nullopt;
  }
}

DriverDescriptor ReadDriverDescriptor(const Images& images, uint32_t descriptorOffset) {
  const std::span<const uint8_t> image(images.DriverImage);
  return {GetLe16(image, descriptorOffset), GetLe16(image, descriptorOffset + 2)};
}

std::optional<DriverDescriptor> DriverPieceAt(const Images& images, uint32_t descriptorOffset,
                                              size_t capacity) {
  const DriverDescriptor piece = ReadDriverDescriptor(images, descriptorOffset);
  if (static_cast<size_t>(piece.Start) + piece.Length > kDriverImageSize) return std::nullopt;
  if (piece.Length > capacity) return std::nullopt;
  return piece;
}

std::optional<DriverDescriptor> DriverPieceForStep(const Images& images, StepCode stepCode, size_t capacity) {
  const std::optional<uint32_t> offset = DriverDescriptorOffset(stepCode);
  if (!offset) return DriverDescriptor{};
  return DriverPieceAt(images, *offset, capacity);
}

bool StepCarriesDriverPiece(const AppState& state, StepCode stepCode) {
  if (!DriverDescriptorOffset(stepCode)) return false;
  return state.UsesFlashDriver || (stepCode == StepCode::WriteConfig && state.IsMSPM0);
}

std::string NoDriverText(const Context& ctx) {
  return PickText(ctx, TextId::DriverNotLoaded);
}

bool DriverPieceAvailable(const Context& ctx, StepCode stepCode, std::string& message) {
  if (!StepCarriesDriverPiece(ctx.state, stepCode)) return true;
  if (!ctx.state.DriverLoaded) {
    message = NoDriverText(ctx);
    return false;
  }
  if (!DriverPieceForStep(ctx.images, stepCode, kDriverImageSize)) {
    message = PickText(ctx, TextId::DriverDescriptorOutOfRange);
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> BuildDriverFile(
    std::span<const uint8_t> data, std::span<const uint8_t, kDriverKeySize> key,
    const std::array<DriverDescriptor, kDriverDescriptorCount>& descriptors) {
  if (data.size() > kMaxDriverDataLength) return std::nullopt;
  const size_t dataLength = data.size();
  std::vector<uint8_t> file(dataLength + kDriverFileOverhead, 0x00);
  std::memcpy(file.data(), kDriverMagic, kDriverMagicSize);
  const uint16_t checkWord = dataLength == 0 ? 0 : Crc16(data, 0, static_cast<uint32_t>(dataLength - 1));
  PutLe16(file, kDriverCheckWordOffset, checkWord);
  PutLe16(file, kDriverDataLengthOffset, static_cast<uint16_t>(dataLength));
  std::copy(key.begin(), key.end(), file.begin() + kDriverKeyOffset);
  for (size_t i = 0; i < kDriverDescriptorCount; ++i) {
    PutLe16(file, static_cast<uint32_t>(kDriverDescriptorTableOffset + 4 * i), descriptors[i].Start);
    PutLe16(file, static_cast<uint32_t>(kDriverDescriptorTableOffset + 4 * i + 2), descriptors[i].Length);
  }
  std::copy_n(data.begin(), dataLength, file.begin() + kDriverDataOffset);
  for (size_t position = kDriverScrambledFrom; position < file.size(); ++position)
    file[position] ^= DriverScrambleMask(static_cast<uint32_t>(position), key);
  return file;
}

std::array<DriverDescriptor, kDriverDescriptorCount> EvenDriverDescriptors(size_t dataLength) {
  std::array<DriverDescriptor, kDriverDescriptorCount> descriptors{};
  for (size_t i = 0; i < kDriverDescriptorCount; ++i) {
    const size_t begin = dataLength * i / kDriverDescriptorCount;
    const size_t end = dataLength * (i + 1) / kDriverDescriptorCount;
    descriptors[i] = {static_cast<uint16_t>(kDriverDataOffset + begin), static_cast<uint16_t>(end - begin)};
  }
  return descriptors;
}

}  // namespace quorlin
