// The HEX and S-record line parsers and the character conversion, case by case.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/hex_digits.h"
#include "image/hex_reader.h"
#include "image/srec_reader.h"
#include "reader_test_support.h"

namespace quorlin {
namespace {

using namespace quorlin::testing;

// HexDigitValue rejects no character: letters of either case go on past F, so G is 16 and z is 35,
// and other characters give their code minus that of '0', cut to 8 bits; HexPairValue forms high *
// 16 + low, also cut to 8 bits.
TEST(HexDigits, AnyCharacterGivesAValue) {
  EXPECT_EQ(HexDigitValue('0'), 0);
  EXPECT_EQ(HexDigitValue('9'), 9);
  EXPECT_EQ(HexDigitValue('A'), 10);
  EXPECT_EQ(HexDigitValue('f'), 15);
  EXPECT_EQ(HexDigitValue('G'), 16);
  EXPECT_EQ(HexDigitValue('z'), 35);
  EXPECT_EQ(HexDigitValue(' '), 0xF0);      // 32 - 48, kept to 8 bits
  EXPECT_EQ(HexPairValue('G', '1'), 0x01);  // 16 * 16 + 1, kept to 8 bits
}

// A byte run expected after parsing: Nonmain picks the NONMAIN image over the main one, and Offset
// indexes into that image.
struct Stored {
  bool Nonmain;
  uint32_t Offset;
  std::vector<uint8_t> Bytes;
};

// One scenario: the lines go in order through one parser, Codes holds the expected return of each
// line, and Lowest, Highest, Sum and NonmainSeen the reader state after the last line; with no
// data Lowest stays 0xFFFFFFFF and Highest 0.
struct LineCase {
  const char* Name;
  bool Mspm0;
  std::vector<std::string> Lines;
  std::vector<int> Codes;
  std::vector<Stored> Expect;  // bytes that must be in the images afterwards
  uint32_t Lowest, Highest, Sum;
  bool NonmainSeen = false;
};

class LineParserTest : public ::testing::Test {
 protected:
  // Runs one scenario on erased images with a single ReaderState, so base address records carry
  // over to later lines; it then checks each return code, each expected byte, that no other byte
  // left the erased 0xFF state, and the reader's range and sum.
  void Run(const LineCase& c, int (*parser)(std::string_view, ReaderState&, const ImageTarget&)) {
    SCOPED_TRACE(c.Name);
    AppState state = ChosenState(c.Mspm0);
    EraseImages(*images);
    // The target ties the chip state to the images, so the same address lands in different places
    // for an MSP430 and an MSPM0 chip.
    const ImageTarget target{state, *images};
    ReaderState reader;
    std::vector<int> codes;
    for (const auto& line : c.Lines) codes.push_back(parser(line, reader, target));
    EXPECT_EQ(codes, c.Codes);
    // Only expected bytes other than 0xFF are counted, because a stored 0xFF cannot be told from
    // an erased byte in the check below.
    size_t nonFf = 0;
    for (const auto& s : c.Expect) {
      const std::span<const uint8_t> buffer = s.Nonmain ? std::span<const uint8_t>(images->NonmainImage)
                                                        : std::span<const uint8_t>(images->MainImage);
      for (size_t i = 0; i < s.Bytes.size(); ++i) {
        EXPECT_EQ(buffer[s.Offset + i], s.Bytes[i]) << "offset 0x" << std::hex << s.Offset + i;
        if (s.Bytes[i] != 0xFF) ++nonFf;
      }
    }
    // Nothing else was written.
    size_t written = 0;
    for (uint8_t b : images->MainImage) written += b != 0xFF;
    for (uint8_t b : images->NonmainImage) written += b != 0xFF;
    // A write anywhere not listed in Expect leaves more bytes differing from 0xFF than were
    // counted, and this fails.
    EXPECT_EQ(written, nonFf);
    EXPECT_EQ(reader.Lowest, c.Lowest);
    EXPECT_EQ(reader.Highest, c.Highest);
    EXPECT_EQ(reader.Sum, c.Sum);
    EXPECT_EQ(reader.NonmainSeen, c.NonmainSeen);
  }

  // Held on the heap because the images are large: the MSP430 main image alone reaches index
  // 0x1FFFFF in these cases.
  std::unique_ptr<Images> images = std::make_unique<Images>();
};

// Replaces the last two characters, the record's checksum, so a well-formed record gets a wrong
// one; 00 matches none of the records it is used on here.
std::string WithChecksum(std::string line, const char* checksum) {
  line.replace(line.size() - 2, 2, checksum);
  return line;
}

// Return codes seen here: 1 for no colon, 3 for a base record with an address field, 4 for a bad
// checksum or a line shorter than its count, 5 for the unknown type 6, and 10 for data outside the
// image or, on MSPM0, outside both regions; types 1, 3 and 5 return 0.
TEST_F(LineParserTest, IntelHex) {
  // Bases add up as the cases show: a type 4 record with data 00 01 sets 0x0001 << 16 = 0x10000, a
  // type 2 record with 10 00 sets 0x1000 * 16 = 0x10000, and with both, data at 4 lands at 0x10000
  // + 0x10000 + 4 = 0x20004. A base record with a non-zero address field returns 3 and sets
  // nothing, so the next byte goes to 0; with a bad checksum it returns 4 yet still sets its base.
  // Base 0x41C00000 on MSPM0 maps to NONMAIN offset 0.
  const std::vector<LineCase> cases = {
      {"data record",
       false,
       {HexRecord(0xC000, 0, {1, 2, 3})},
       {0},
       {{false, 0xC000, {1, 2, 3}}},
       0xC000,
       0xC002,
       6},
      {"bad checksum is reported and stored all the same",
       false,
       {WithChecksum(HexRecord(0xC000, 0, {1, 2}), "00")},
       {4},
       {{false, 0xC000, {1, 2}}},
       0xC000,
       0xC001,
       3},
      {"count 0 is accepted unchecked, whatever its type",
       false,
       {":00zzzzzz99", ":00C00006", ":00"},
       {0, 0, 0},
       {},
       0xFFFFFFFF,
       0,
       0},
      {"no colon", false, {"10C000"}, {1}, {}, 0xFFFFFFFF, 0, 0},
      {"linear base",
       false,
       {HexRecord(0, 4, {0x00, 0x01}), HexRecord(0, 0, {7})},
       {0, 0},
       {{false, 0x10000, {7}}},
       0x10000,
       0x10000,
       7},
      {"segment base",
       false,
       {HexRecord(0, 2, {0x10, 0x00}), HexRecord(0, 0, {7})},
       {0, 0},
       {{false, 0x10000, {7}}},
       0x10000,
       0x10000,
       7},
      {"both bases add up",
       false,
       {HexRecord(0, 4, {0x00, 0x01}), HexRecord(0, 2, {0x10, 0x00}), HexRecord(4, 0, {7})},
       {0, 0, 0},
       {{false, 0x20004, {7}}},
       0x20004,
       0x20004,
       7},
      {"base record with an address field",
       false,
       {HexRecord(0x0010, 4, {0x00, 0x01}), HexRecord(0, 0, {7})},
       {3, 0},
       {{false, 0, {7}}},
       0,
       0,
       7},
      {"base record with a bad checksum still sets the base",
       false,
       {WithChecksum(HexRecord(0, 4, {0x00, 0x01}), "00"), HexRecord(0, 0, {7})},
       {4, 0},
       {{false, 0x10000, {7}}},
       0x10000,
       0x10000,
       7},
      {"ignored and unknown types",
       false,
       {HexRecord(0, 1, {1}), HexRecord(0, 3, {1, 2, 3, 4}), HexRecord(0, 5, {1, 2, 3, 4}),
        HexRecord(0, 6, {1})},
       {0, 0, 0, 5},
       {},
       0xFFFFFFFF,
       0,
       0},
      {"line shorter than its count is refused unread",
       false,
       {":10C0000001020304", ":02000004", ":04000000010203"},
       {4, 4, 4},
       {},
       0xFFFFFFFF,
       0,
       0},
      {"MSP430 address beyond the image",
       false,
       {HexRecord(0, 4, {0x00, 0x20}), HexRecord(0, 0, {1, 2})},
       {0, 10},
       {},
       0x200000,
       0x200001,
       3},
      {"MSP430 record running off the image end keeps its first bytes",
       false,
       {HexRecord(0, 4, {0x00, 0x1F}), HexRecord(0xFFFE, 0, {1, 2, 3, 4})},
       {0, 10},
       {{false, 0x1FFFFE, {1, 2}}},
       0x1FFFFE,
       0x200001,
       10},
      {"MSPM0 NONMAIN",
       true,
       {HexRecord(0, 4, {0x41, 0xC0}), HexRecord(0, 0, {5, 6})},
       {0, 0},
       {{true, 0, {5, 6}}},
       0x41C00000,
       0x41C00001,
       11,
       true},
      {"MSPM0 outside both regions widens the range",
       true,
       {HexRecord(0, 4, {0x20, 0x00}), HexRecord(0x10, 0, {5, 6}), HexRecord(0, 4, {0, 0}),
        HexRecord(0x100, 0, {1})},
       {0, 10, 0, 0},
       {{false, 0x100, {1}}},
       0x100,
       0x20000011,
       12},
      {"MSPM0 bad checksum wins over outside",
       true,
       {HexRecord(0, 4, {0x20, 0x00}), WithChecksum(HexRecord(0, 0, {5}), "00")},
       {0, 4},
       {},
       0x20000000,
       0x20000000,
       5},
      {"MSPM0 record starting in main flash is stored whole past its end",
       true,
       {HexRecord(0, 4, {0x00, 0x01}), HexRecord(0xFFFE, 0, {1, 2, 3, 4})},
       {0, 0},
       {{false, 0x1FFFE, {1, 2, 3, 4}}},
       0x1FFFE,
       0x20001,
       10},
  };
  // Bytes that miss the image still count: on MSP430, base 0x1F0000 plus 0xFFFE stores 1 and 2 at
  // 0x1FFFFE and 0x1FFFFF, drops 3 and 4, returns 10 and leaves Highest 0x200001 and sum 10; on
  // MSPM0 the bytes at 0x20000010 are stored nowhere yet raise Highest to 0x20000011 and the sum
  // to 5 + 6 + 1 = 12, and a bad checksum there returns 4 rather than 10.
  for (const auto& c : cases) Run(c, ParseHexLine);
}

// S0, S5, S7, S8 and S9 lines are accepted and ignored, even a bare S9, while S4, S6, an unknown
// type or a bare S return 2, and a lowercase s or a colon returns 1. S1, S2 and S3 carry 2-, 3-
// and 4-byte addresses: 9 lands at 0x12345 and 8 at 0x54321, for a sum of 17.
TEST_F(LineParserTest, SRecord) {
  // A count that leaves no data byte after the address and checksum, or asks for more characters
  // than the line has, returns 4 and stores nothing.
  const std::vector<LineCase> cases = {
      {"S0 S1 S9",
       false,
       {"S00600004844521B", SRecord('1', 0xC000, {1, 2, 3}), "S9030000FC"},
       {0, 0, 0},
       {{false, 0xC000, {1, 2, 3}}},
       0xC000,
       0xC002,
       6},
      {"S2 and S3 addresses",
       false,
       {SRecord('2', 0x012345, {9}), SRecord('3', 0x00054321, {8})},
       {0, 0},
       {{false, 0x12345, {9}}, {false, 0x54321, {8}}},
       0x12345,
       0x54321,
       17},
      {"ignored records",
       false,
       {"S5030001FB", "S70500000000FA", "S804000000FB", "S9"},
       {0, 0, 0, 0},
       {},
       0xFFFFFFFF,
       0,
       0},
      {"refused types",
       false,
       {"S4030000FC", "S6030000FC", "SX030000FC", "S"},
       {2, 2, 2, 2},
       {},
       0xFFFFFFFF,
       0,
       0},
      {"no S", false, {"s1030000FC", ":1000"}, {1, 1}, {}, 0xFFFFFFFF, 0, 0},
      {"bad checksum is reported and stored all the same",
       false,
       {WithChecksum(SRecord('1', 0xC000, {1, 2}), "00")},
       {4},
       {{false, 0xC000, {1, 2}}},
       0xC000,
       0xC001,
       3},
      {"count leaving no data is refused",
       false,
       {"S1030000FC", "S2040000000B", "S1010000"},
       {4, 4, 4},
       {},
       0xFFFFFFFF,
       0,
       0},
      {"line shorter than its count is refused unread",
       false,
       {"S1130000", "S1", "S10"},
       {4, 4, 4},
       {},
       0xFFFFFFFF,
       0,
       0},
      {"MSP430 address beyond the image",
       false,
       {SRecord('3', 0x00200000, {1})},
       {10},
       {},
       0x200000,
       0x200000,
       1},
      {"MSPM0 NONMAIN and outside",
       true,
       {SRecord('3', 0x41C00010, {5}), SRecord('3', 0x20000000, {6})},
       {0, 10},
       {{true, 0x10, {5}}},
       0x20000000,
       0x41C00010,
       11,
       true},
  };
  // On MSPM0, 0x41C00010 goes to NONMAIN offset 0x10 and sets NonmainSeen, while 0x20000000
  // returns 10 yet still sets Lowest to 0x20000000 and adds 6, for a sum of 11.
  for (const auto& c : cases) Run(c, ParseSRecLine);
}

}  // namespace
}  // namespace quorlin
