/*
 * Parses Intel HEX record lines into the images. Each line is checked for its start mark and
 * length, and its character pairs are decoded into bytes. Data records go to PlaceRecord at an
 * address built from the two base values kept in ReaderState, and base records update those
 * values. ReadHexStream hands ParseHexLine to ReadRecordLines for an open stream, and LoadHexFile
 * opens the path first. Lines must arrive in file order, because a base record only affects the
 * data records after it.
 */
#include "image/hex_reader.h"

#include <array>

#include "image/hex_digits.h"

namespace quorlin {
namespace {

constexpr uint8_t kHexData = 0x00;
constexpr uint8_t kHexSegmentBase = 0x02;
constexpr uint8_t kHexLinearBase = 0x04;
constexpr uint8_t kHexLastIgnoredType = 0x05;

// Characters 1-8 hold count, address and type; data start at 9.
constexpr size_t kHexHeaderLength = 9;

}  // namespace

int ParseHexLine(std::string_view line, ReaderState& reader, const ImageTarget& target) {
  if (line.empty() || line[0] != ':') return kLineNoStartMark;
  // A line too short to hold its count pair is reported as a checksum failure, like every other
  // short line below.
  if (line.size() < 3) return kLineBadChecksum;
  const auto pair = [&line](size_t at) { return HexPairValue(line[at], line[at + 1]); };
  const uint8_t count = pair(1);
  // A count of 0 makes the record one to ignore, whatever else the line holds.
  if (count == 0) return kLineAccepted;
  if (line.size() < kHexHeaderLength) return kLineBadChecksum;
  const uint8_t addressHigh = pair(3);
  const uint8_t addressLow = pair(5);
  const uint8_t type = pair(7);
  // The checksum holds when all bytes of the record, the checksum byte included, add up to 0
  // modulo 256.
  uint32_t check = count + addressHigh + addressLow + type;

  if (type == kHexSegmentBase || type == kHexLinearBase) {
    if (addressHigh != 0 || addressLow != 0) return kLineBadBaseAddress;
    // The value takes two bytes whatever the count says.
    if (line.size() < kHexHeaderLength + 6) return kLineBadChecksum;
    const uint8_t valueHigh = pair(9);
    const uint8_t valueLow = pair(11);
    // For ":020000040001F9", the count is 2, the type is 4 and the value is 0x0001, so LinearBase
    // becomes 0x10000; the sum 2+4+1+0xF9 = 0x100 passes the check.
    const uint32_t value = valueHigh * 256u + valueLow;
    if (type == kHexSegmentBase) {
      reader.SegmentBase = value << 4;
    } else {
      reader.LinearBase = value << 16;
    }
    check += valueHigh + valueLow + pair(13);
    return (check & 0xFF) != 0 ? kLineBadChecksum : kLineAccepted;
  }

  if (type == kHexData) {
    // The line needs nine header characters, two characters per data byte and two for the
    // checksum.
    if (line.size() < kHexHeaderLength + 2 * static_cast<size_t>(count) + 2) return kLineBadChecksum;
    std::array<uint8_t, 255> data;
    for (size_t i = 0; i < count; ++i) {
      data[i] = pair(kHexHeaderLength + 2 * i);
      check += data[i];
    }
    // Both bases are added: a segment value of 0x1000 is stored as 0x10000, so record address
    // 0x0010 lands at 0x10010.
    const uint32_t address = reader.LinearBase + reader.SegmentBase + addressHigh * 256u + addressLow;
    const bool stored = PlaceRecord(reader, target, address, std::span<const uint8_t>(data.data(), count));
    check += pair(kHexHeaderLength + 2 * static_cast<size_t>(count));
    if ((check & 0xFF) != 0) return kLineBadChecksum;
    // A bad checksum takes precedence over a record that fell outside the images.
    return stored ? kLineAccepted : kLineOutsideImage;
  }

  // Types 1, 3 and 5 are accepted with no effect here, and any type above 5 is unknown.
  return type <= kHexLastIgnoredType ? kLineAccepted : kLineUnknownHexType;
}

ReadResult ReadHexStream(std::FILE* file, const std::string& name, const ImageTarget& target,
                         const LineErrorHandler& onLineError) {
  return ReadRecordLines(file, name, ParseHexLine, true, target, onLineError);
}

ReadResult LoadHexFile(const std::string& path, const ImageTarget& target,
                       const LineErrorHandler& onLineError) {
  return ReadFileWith(path, [&](std::FILE* file) { return ReadHexStream(file, path, target, onLineError); });
}

}  // namespace quorlin
