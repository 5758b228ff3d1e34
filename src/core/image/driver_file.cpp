/*
 * Handles the flash driver file held in DriverImage: it unscrambles the file after loading, checks
 * its magic, length and check word, and reads the descriptor table so each operation's command can
 * carry the piece of driver code that its entry names. Scrambling is a per-byte XOR from offset
 * 32, so the single mask function serves both BuildDriverFile and UnscrambleDriverImage.
 * DriverPieceAvailable is the guard run before a command is built; it combines
 * StepCarriesDriverPiece, the DriverLoaded flag and the bounds check of DriverPieceForStep.
 * BuildDriverFile and EvenDriverDescriptors make files in the same layout.
 */
#include "image/driver_file.h"

#include <algorithm>
#include <cstring>

#include "state/context.h"
#include "state/step_codes.h"
#include "wire/byte_order.h"
#include "wire/checks.h"

namespace quorlin {

void UnscrambleDriverImage(Images& images, size_t size) {
  std::array<uint8_t, kDriverKeySize> key;
  // The key sits at bytes 16-31, below the scrambled region, so it is read exactly as stored.
  std::copy_n(images.DriverImage.begin() + kDriverKeyOffset, kDriverKeySize, key.begin());
  // Rounds the file up to whole rows of 16: for size 100, (99 / 16) + 1 = 7 rows, so positions 32
  // to 143 are unscrambled.
  const size_t rows = (size - 1) / 16 + 1;
  for (size_t position = kDriverScrambledFrom; position < kDriverScrambledFrom + rows * 16; ++position)
    images.DriverImage[position] ^= DriverScrambleMask(static_cast<uint32_t>(position), key);
}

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

uint8_t DriverScrambleMask(uint32_t position, std::span<const uint8_t, kDriverKeySize> key) {
  const uint32_t offset = position - kDriverScrambledFrom;
  // Example: position 50 is offset 18, which is row 1, column 2, so the mask is 0x6B ^ 0x01 ^
  // key[2].
  return static_cast<uint8_t>(DriverMask ^ ((offset / 16) & 0xFF) ^ key[offset % 16]);
}

std::optional<uint32_t> DriverDescriptorOffset(StepCode stepCode) {
  // Each descriptor is four bytes of the table at 32: Start at the offset, Length two bytes after
  // it.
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
  // The sum is taken in size_t so that Start + Length cannot wrap in 16 bits before the bound
  // test.
  if (static_cast<size_t>(piece.Start) + piece.Length > kDriverImageSize) return std::nullopt;
  if (piece.Length > capacity) return std::nullopt;
  return piece;
}

std::optional<DriverDescriptor> DriverPieceForStep(const Images& images, StepCode stepCode, size_t capacity) {
  const std::optional<uint32_t> offset = DriverDescriptorOffset(stepCode);
  // A step without a descriptor gets an empty piece rather than nothing, so callers see success
  // and copy no bytes.
  if (!offset) return DriverDescriptor{};
  return DriverPieceAt(images, *offset, capacity);
}

bool StepCarriesDriverPiece(const ChipMap& state, StepCode stepCode) {
  if (!DriverDescriptorOffset(stepCode)) return false;
  // On an MSPM0, a NONMAIN write carries a piece even when UsesFlashDriver is off.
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
  // The whole image size is passed as the capacity, so only the bounds against DriverImage are
  // tested here, not the space left in a packet.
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
  // The zero fill covers the unused header bytes and the 40-byte trailer.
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
  // Scrambling covers only the file's own bytes, whereas unscrambling rounds up to whole rows.
  for (size_t position = kDriverScrambledFrom; position < file.size(); ++position)
    file[position] ^= DriverScrambleMask(static_cast<uint32_t>(position), key);
  return file;
}

std::array<DriverDescriptor, kDriverDescriptorCount> EvenDriverDescriptors(size_t dataLength) {
  std::array<DriverDescriptor, kDriverDescriptorCount> descriptors{};
  for (size_t i = 0; i < kDriverDescriptorCount; ++i) {
    // Multiplying before dividing spreads the remainder: 12 bytes give pieces of 2, 2, 3, 2 and 3
    // bytes starting at 64, 66, 68, 71 and 73.
    const size_t begin = dataLength * i / kDriverDescriptorCount;
    const size_t end = dataLength * (i + 1) / kDriverDescriptorCount;
    descriptors[i] = {static_cast<uint16_t>(kDriverDataOffset + begin), static_cast<uint16_t>(end - begin)};
  }
  return descriptors;
}

}  // namespace quorlin
