#pragma once
// A field of a byte layout (a block, a file header): where it sits, how wide
// it is, its name, and how an operator's control value becomes the field's
// value and back. Layouts name their fields once as ByteFields; readers and
// writers bind them to the members of their own records.

#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/byte_order.h"

namespace quorlin {

// Field = control / Unit - Bias, and back. The identity unless a field says otherwise.
struct Conversion {
  int Unit = 1;
  int Bias = 0;

  constexpr int ToField(int control) const { return control / Unit - Bias; }
  constexpr int ToControl(int field) const { return (field + Bias) * Unit; }
};

struct ByteField {
  size_t Offset = 0;
  size_t Width = 1;  // 1, 2 or 4 bytes, little-endian
  const char* Name = "";
  Conversion Conv{};
};

inline uint32_t ReadField(std::span<const uint8_t> in, const ByteField& field) {
  if (field.Width == 4) return GetLe32(in, field.Offset);
  if (field.Width == 2) return GetLe16(in, field.Offset);
  return in[field.Offset];
}

inline void WriteField(std::span<uint8_t> out, const ByteField& field, uint32_t value) {
  if (field.Width == 4)
    PutLe32(out, field.Offset, value);
  else if (field.Width == 2)
    PutLe16(out, field.Offset, static_cast<uint16_t>(value));
  else
    out[field.Offset] = static_cast<uint8_t>(value);
}

// A field bound to a member of a record, so that one table both writes and
// reads the record. The value is cut to the member's type on reading.
template <class Record>
struct BoundField {
  ByteField Field;
  uint32_t (*Get)(const Record&) = nullptr;
  void (*Set)(Record&, uint32_t) = nullptr;
};

template <class Member>
struct MemberOf;
template <class Record, class Value>
struct MemberOf<Value Record::*> {
  using RecordType = Record;
  using ValueType = Value;
};

// Record may name a record derived from the one that declares the member.
template <auto Member, class Record = typename MemberOf<decltype(Member)>::RecordType>
constexpr BoundField<Record> Bind(ByteField field) {
  using Value = typename MemberOf<decltype(Member)>::ValueType;
  return {field, [](const Record& r) { return static_cast<uint32_t>(r.*Member); },
          [](Record& r, uint32_t value) { r.*Member = static_cast<Value>(value); }};
}

// Reads every field of a table from in into the record.
template <class Record, size_t N>
void ReadFields(std::span<const uint8_t> in, const BoundField<Record> (&table)[N], Record& record) {
  for (const auto& bound : table) bound.Set(record, ReadField(in, bound.Field));
}

// Writes every field of a table from the record into out.
template <class Record, size_t N>
void WriteFields(std::span<uint8_t> out, const BoundField<Record> (&table)[N], const Record& record) {
  for (const auto& bound : table) WriteField(out, bound.Field, bound.Get(record));
}

}  // namespace quorlin
