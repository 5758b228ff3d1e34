#pragma once
// What the text readers share: the images a load fills, the reader state of
// one load, the placement of decoded bytes and the line loop of the HEX and
// S-record readers with its per-line error report.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "image/chip_coverage.h"
#include "image/images.h"
#include "state/app_state.h"

namespace quorlin {

// Result codes of the line parsers, shown as "Line %d Data Error : %d.".
inline constexpr int kLineAccepted = 0;
inline constexpr int kLineNoStartMark = 1;     // no ':' (HEX) or 'S' (S-record) at the start
inline constexpr int kLineBadRecordType = 2;   // S4, S6 or a type that is not a digit
inline constexpr int kLineBadBaseAddress = 3;  // HEX type 02/04 with an address field other than 0000
// Wrong record checksum. Also given to a record whose count needs more
// characters than the line holds, or leaves no room for data: its checksum
// byte is not where the count says.
inline constexpr int kLineBadChecksum = 4;
inline constexpr int kLineUnknownHexType = 5;  // HEX record type above 05
inline constexpr int kLineOutsideImage = 10;   // data bytes that no image holds

// The chip whose regions decide placement, and the images the bytes go to.
struct ImageTarget {
  const ChipMap& Chip;
  Images& Buffers;
};

// The state of one HEX or S-record load.
struct ReaderState {
  uint32_t SegmentBase = 0;
  uint32_t LinearBase = 0;
  uint32_t Lowest = 0xFFFFFFFFu;
  uint32_t Highest = 0;
  uint32_t Sum = 0;
  bool NonmainSeen = false;
  ChipCoverage Coverage;
};

// Where the bytes for an address go: the image bytes from that position to
// the end of its buffer, or an empty span when no image holds the address.
// Sets NonmainSeen when the address is in the MSPM0 NONMAIN region.
std::span<uint8_t> ImageRoomAt(const ImageTarget& target, uint32_t address, bool& nonmainSeen);

// Places one data record of n >= 1 bytes at address: widens the range, adds
// every byte to the sum and the coverage and stores what fits in the region the first address
// chose. False when any byte was refused.
[[nodiscard]] bool PlaceRecord(ReaderState& reader, const ImageTarget& target, uint32_t address,
                               std::span<const uint8_t> data);

// What a reader reports for the file.
struct ReadResult {
  std::string Error;  // empty unless the file could not be opened or read
  uint32_t RangeStart = 0xFFFFFFFFu;
  uint32_t RangeEnd = 0;
  uint32_t Sum = 0;
  bool NonmainSeen = false;
  ChipCoverage Coverage;  // every data byte decoded, stored or not
};

// Called with the line number and result of every line that is not accepted;
// returns false to stop reading at once (Abort).
using LineErrorHandler = std::function<bool(uint32_t lineNumber, int code)>;

using RecordLineParser = int (*)(std::string_view line, ReaderState& reader, const ImageTarget& target);

// The line loop of the HEX and S-record readers. With hexEndLines the exact
// lines ":00000001FF" and ":00FFFF0101" end the file.
[[nodiscard]] ReadResult ReadRecordLines(std::FILE* file, const std::string& name, RecordLineParser parser,
                                         bool hexEndLines, const ImageTarget& target,
                                         const LineErrorHandler& onLineError);

// Opens path and runs reader on it; an open failure gives an error naming the file.
[[nodiscard]] ReadResult ReadFileWith(const std::string& path,
                                      const std::function<ReadResult(std::FILE*)>& reader);

}  // namespace quorlin
