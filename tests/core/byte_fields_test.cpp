/*
 * Checks the field table helpers: WriteFields and ReadFields move each bound member through its
 * byte range low byte first, a bound setter takes whatever ReadField returns, and the param_block
 * fields convert control values to steps and back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "wire/byte_fields.h"
#include "wire/protocol.h"

namespace quorlin {
namespace {

struct Record {
  uint8_t Byte = 0;
  uint16_t Word = 0;
  int32_t Signed = 0;
};

constexpr BoundField<Record> kTable[] = {
    Bind<&Record::Byte>({0, 1, "Byte"}),
    Bind<&Record::Word>({1, 2, "Word"}),
    Bind<&Record::Signed>({3, 4, "Signed"}),
};

TEST(ByteFields, TableWritesLittleEndianAndReadsBack) {
  const Record in{0xA1, 0xB2B3, -2};
  std::array<uint8_t, 8> bytes;
  // 0xEE marks the one byte no field covers; the write must leave it alone.
  bytes.fill(0xEE);
  WriteFields(bytes, kTable, in);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
            (std::vector<uint8_t>{0xA1, 0xB3, 0xB2, 0xFE, 0xFF, 0xFF, 0xFF, 0xEE}));
  Record out;
  ReadFields(bytes, kTable, out);
  EXPECT_EQ(out.Byte, 0xA1);
  EXPECT_EQ(out.Word, 0xB2B3);
  EXPECT_EQ(out.Signed, -2);
}

TEST(ByteFields, WideFieldIntoNarrowMemberKeepsTheLowBytes) {
  struct Narrow {
    uint16_t Value = 0;
  } narrow;
  constexpr BoundField<Narrow> wide = Bind<&Narrow::Value>({0, 4, "Value"});
  const std::array<uint8_t, 4> bytes{0x34, 0x12, 0x01, 0x00};
  // The four bytes read as 0x00011234; the 16-bit member keeps 0x1234.
  wide.Set(narrow, ReadField(bytes, wide.Field));
  EXPECT_EQ(narrow.Value, 0x1234);
}

// The operator's control values and the parameter block's steps, both ways.
TEST(ByteFields, DelayConversionsAndTheirInverses) {
  namespace pb = param_block;
  struct Case {
    ByteField Field;
    int Control;
    int Step;
  };
  // Each case is checked in both directions, so every control value listed must sit exactly on a
  // step.
  for (const Case& k : {Case{pb::kChipInDelay, 510, 17}, Case{pb::kChipOutDelay, 30, 1},
                        Case{pb::kPowerOnDelay, 250, 25}, Case{pb::kPowerOffDelay, 0, 0},
                        Case{pb::kSbwDelay, 50, 0}, Case{pb::kSbwDelay, 300, 5}}) {
    SCOPED_TRACE(k.Field.Name);
    EXPECT_EQ(k.Field.Conv.ToField(k.Control), k.Step);
    EXPECT_EQ(k.Field.Conv.ToControl(k.Step), k.Control);
  }
  // A control value between two steps counts as the lower one.
  EXPECT_EQ(pb::kChipInDelay.Conv.ToField(59), 1);
  EXPECT_EQ(pb::kTckSpeed.Conv.ToField(7), 7);
}

}  // namespace
}  // namespace quorlin
