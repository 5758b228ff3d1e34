/*
 * Turns the images into files. WriteBinRange stores a slice of a buffer as raw bytes. The TI-TXT
 * builders compose the whole text in memory: an "@" address line before each run of data lines,
 * and "q" at the end. WriteFileText then writes that text as a single replacement of the file. The
 * rows of MainImage are picked by 16-bit row numbers, so they wrap instead of running past the
 * image.
 */
#include "image/image_writers.h"

#include "image/file_bytes.h"
#include "state/app_state.h"
#include "state/images.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

void AddressLine(std::string& text, uint32_t address) {
  // The address is written with at least four uppercase hex digits; a wider address prints all of
  // its digits.
  text += Format("@%04X\r\n", address);
}

void DataLine(std::string& text, const uint8_t* row) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Each byte becomes two uppercase digits and a space, the last byte included, before the CR LF.
  for (uint32_t i = 0; i < kImageRowSize; ++i) {
    text += kDigits[row[i] >> 4];
    text += kDigits[row[i] & 0x0F];
    text += ' ';
  }
  text += "\r\n";
}

// Data lines for count rows of MainImage from a 16-bit row number on (the row
// numbers wrap, so the lines reach MainImage modulo 1 MiB).
void MainRows(std::string& text, const Images& images, uint16_t firstRow, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    DataLine(text, images.MainImage.data() + static_cast<uint16_t>(firstRow + i) * kImageRowSize);
}

}  // namespace

std::string WriteBinRange(const std::string& path, std::span<const uint8_t> buffer, uint32_t first,
                          int64_t last) {
  // This test comes first, so a negative last writes an empty file without reaching the bounds
  // check.
  if (last < first) return WriteFileBytes(path, {});
  if (static_cast<uint64_t>(last) >= buffer.size())
    return Format("Cannot write file %s: the range 0x%X-0x%llX lies outside the image", path.c_str(), first,
                  static_cast<unsigned long long>(last));
  // Here first <= last < size, so the slice stays inside the buffer: first 0x1000 and last 0x10FF
  // write 256 bytes.
  return WriteFileBytes(path, buffer.subspan(first, static_cast<size_t>(last - first + 1)));
}

std::string TiTxtImageText(const ChipMap& s, const Images& images) {
  std::string text;
  const uint32_t infoRows = s.InfoSegCount * 8u;
  if (s.IsMSPM0) {
    AddressLine(text, s.InfoFlashStart);
    // The loop stops at the last whole row inside NonmainImage, whatever row count InfoSegCount
    // asks for.
    for (uint32_t i = 0; i < infoRows && (i + 1) * kImageRowSize <= kNonmainImageSize; ++i)
      DataLine(text, images.NonmainImage.data() + i * kImageRowSize);
  } else {
    const auto infoRow = static_cast<uint16_t>(s.InfoFlashStart / kImageRowSize);
    AddressLine(text, s.InfoFlashStart & ~(kImageRowSize - 1));
    MainRows(text, images, infoRow, infoRows);
  }
  // The address lines name the row where the data lines start.
  const auto firstRow = static_cast<uint16_t>(s.MainFlashStart / kImageRowSize);
  const auto lastRow = static_cast<uint16_t>(s.MainFlashEnd / kImageRowSize);
  AddressLine(text, s.MainFlashStart & ~(kImageRowSize - 1));
  // Wrapped 16-bit row numbers can leave lastRow below firstRow; then only the address line is
  // written.
  if (lastRow >= firstRow) MainRows(text, images, firstRow, lastRow - firstRow + 1u);
  text += "q\r\n";
  return text;
}

std::string WriteTiTxtImage(const ChipMap& chip, const Images& images, const std::string& path) {
  return WriteFileText(path, TiTxtImageText(chip, images));
}

std::string TiTxtBslText(const ChipMap& s, const Images& images) {
  std::string text;
  const auto firstRow = static_cast<uint16_t>(s.BslFlashStart / kImageRowSize);
  AddressLine(text, s.BslFlashStart & ~(kImageRowSize - 1));
  const int span = static_cast<int>(s.BslFlashEnd) - static_cast<int>(s.BslFlashStart);
  // The line count comes from the span, cast to 8 bits before 1 is added: start 0x1000 and end
  // 0x17FF give 0x7F + 1 = 128 lines.
  const auto lines = static_cast<uint8_t>(span / static_cast<int>(kImageRowSize)) + 1u;
  MainRows(text, images, firstRow, lines);
  text += "q\r\n";
  return text;
}

std::string WriteTiTxtBsl(const ChipMap& chip, const Images& images, const std::string& path) {
  return WriteFileText(path, TiTxtBslText(chip, images));
}

}  // namespace quorlin
