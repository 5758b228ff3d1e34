/*
 * Decodes Motorola S-record lines into the images through the shared line loop. ParseSRecLine
 * checks the start mark and type, reads the count, a big-endian address of two, three or four
 * bytes and the data as hex pairs, places the data, then tests the checksum. ReadSRecStream runs
 * the loop without HEX end lines, so end records are accepted and reading goes on.
 */
#include "image/srec_reader.h"

#include <array>

#include "image/hex_digits.h"

namespace quorlin {

int ParseSRecLine(std::string_view line, ReaderState& reader, const ImageTarget& target) {
  if (line.empty() || line[0] != 'S') return kLineNoStartMark;
  if (line.size() < 2) return kLineBadRecordType;
  size_t addressBytes = 0;
  switch (line[1]) {
    case '0':
    case '5':
    case '7':
    case '8':
    case '9':
      return kLineAccepted;  // header, count and start records carry nothing to load
    case '1':
      addressBytes = 2;
      break;
    case '2':
      addressBytes = 3;
      break;
    case '3':
      addressBytes = 4;
      break;
    default:
      return kLineBadRecordType;
  }
  if (line.size() < 4) return kLineBadChecksum;
  const auto pair = [&line](size_t at) { return HexPairValue(line[at], line[at + 1]); };
  const uint8_t count = pair(2);
  // count covers address, data and checksum; a record must hold at least one data byte.
  if (count <= addressBytes + 1) return kLineBadChecksum;
  // An S1 record with count 0x13 leaves 19 - 1 - 2 = 16 data bytes; count 3 would leave none and
  // is refused above.
  const size_t dataCount = count - 1 - addressBytes;
  // The line needs "S", the type, the count pair and count more pairs: count 0x13 needs 4 + 38 =
  // 42 characters.
  if (line.size() < 4 + 2 * static_cast<size_t>(count)) return kLineBadChecksum;

  uint32_t check = count;
  uint32_t address = 0;
  for (size_t i = 0; i < addressBytes; ++i) {
    const uint8_t byte = pair(4 + 2 * i);
    address = (address << 8) | byte;
    check += byte;
  }
  const size_t dataStart = 4 + 2 * addressBytes;
  std::array<uint8_t, 255> data;
  for (size_t i = 0; i < dataCount; ++i) {
    data[i] = pair(dataStart + 2 * i);
    check += data[i];
  }
  const bool stored = PlaceRecord(reader, target, address, std::span<const uint8_t>(data.data(), dataCount));
  // With the checksum byte added, the low byte of count, address, data and checksum must be 0xFF;
  // the data has already been placed by this point.
  check += pair(dataStart + 2 * dataCount);
  if ((check & 0xFF) != 0xFF) return kLineBadChecksum;
  return stored ? kLineAccepted : kLineOutsideImage;
}

ReadResult ReadSRecStream(std::FILE* file, const std::string& name, const ImageTarget& target,
                          const LineErrorHandler& onLineError) {
  return ReadRecordLines(file, name, ParseSRecLine, false, target, onLineError);
}

ReadResult LoadSRecFile(const std::string& path, const ImageTarget& target,
                        const LineErrorHandler& onLineError) {
  return ReadFileWith(path, [&](std::FILE* file) { return ReadSRecStream(file, path, target, onLineError); });
}

}  // namespace quorlin
