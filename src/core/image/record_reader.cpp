/*
 * Decodes text record files into the chip images. ReadFileWith opens the file and hands it to a
 * reader. ReadRecordLines feeds each line to a format parser, which stores data through
 * PlaceRecord; ImageRoomAt maps each record's first address to the main or NONMAIN buffer.
 * ReaderState carries the range, sum, coverage and NONMAIN mark across lines into the ReadResult.
 */
#include "image/record_reader.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "image/text_lines.h"

namespace quorlin {

std::span<uint8_t> ImageRoomAt(const ImageTarget& target, uint32_t address, bool& nonmainSeen) {
  const std::optional<ImagePosition> position = MapAddress(target.Chip, address);
  // An address that MapAddress does not place gives an empty span, so nothing is stored.
  if (!position) return {};
  if (position->Buffer == ImageBuffer::Nonmain) {
    nonmainSeen = true;
    return std::span<uint8_t>(target.Buffers.NonmainImage).subspan(position->Offset);
  }
  return std::span<uint8_t>(target.Buffers.MainImage).subspan(position->Offset);
}

bool PlaceRecord(ReaderState& reader, const ImageTarget& target, uint32_t address,
                 std::span<const uint8_t> data) {
  // The range grows before any region test, so refused records still widen it.
  if (address < reader.Lowest) reader.Lowest = address;
  const uint32_t last = address + static_cast<uint32_t>(data.size()) - 1;
  if (last > reader.Highest) reader.Highest = last;
  for (const uint8_t byte : data) reader.Sum += byte;
  CoverBytes(reader.Coverage, target.Chip, address, static_cast<uint32_t>(data.size()));
  // The first address chooses the region; the record is stored whole from
  // there, but never past the end of its buffer.
  const std::span<uint8_t> room = ImageRoomAt(target, address, reader.NonmainSeen);
  // A 16-byte record whose first address lies 8 bytes before the buffer end stores 8 bytes and
  // returns false.
  const size_t stored = std::min(room.size(), data.size());
  if (stored > 0) std::memcpy(room.data(), data.data(), stored);
  return stored == data.size();
}

ReadResult ReadRecordLines(std::FILE* file, const std::string& name, RecordLineParser parser,
                           bool hexEndLines, const ImageTarget& target, const LineErrorHandler& onLineError) {
  ReaderState reader;
  ReadResult result;
  TextLineReader lines(file);
  TextLine line;
  uint32_t lineNumber = 0;
  while (lines.Next(line)) {
    ++lineNumber;
    // Lines shorter than three characters are skipped without calling the parser, but they still
    // count in lineNumber.
    if (line.Length < 3) continue;
    // Either exact end line stops reading before the parser sees it.
    if (hexEndLines && line.Length == 11 && (line.Text == ":00000001FF" || line.Text == ":00FFFF0101")) break;
    const int code = parser(line.Text, reader, target);
    if (code != kLineAccepted && !onLineError(lineNumber, code)) break;
    // The range is updated only when reading goes on, so a line on which the handler aborts is
    // left out of it.
    result.RangeStart = reader.Lowest;
    result.RangeEnd = reader.Highest;
  }
  // The sum and the NONMAIN mark count every byte decoded, the aborted line's too.
  result.Sum = reader.Sum;
  result.NonmainSeen = reader.NonmainSeen;
  result.Coverage = std::move(reader.Coverage);
  if (lines.Failed()) result.Error = "Cannot read file " + name + ": " + std::strerror(lines.ErrorNumber());
  return result;
}

ReadResult ReadFileWith(const std::string& path, const std::function<ReadResult(std::FILE*)>& reader) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    ReadResult failed;
    failed.Error = "Cannot open file " + path + ": " + std::strerror(errno);
    return failed;
  }
  ReadResult result = reader(file);
  // The reader must leave the file open, since it is closed here.
  std::fclose(file);
  return result;
}

}  // namespace quorlin
