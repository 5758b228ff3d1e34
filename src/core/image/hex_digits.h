#pragma once
// Character to number conversion of the text readers. Deliberately lenient:
// any character yields a value and no line is rejected for a non-digit.

#include <array>
#include <cstdint>

namespace quorlin {

namespace detail {
constexpr std::array<uint8_t, 256> MakeHexDigitTable() {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    int value = c - 48;
    if (c >= 'A' && c <= 'Z') value = c - 55;
    if (c >= 'a' && c <= 'z') value = c - 87;
    table[c] = static_cast<uint8_t>(value);
  }
  return table;
}
inline constexpr std::array<uint8_t, 256> kHexDigitTable = MakeHexDigitTable();
}  // namespace detail

// 'A'..'Z' -> c - 55, 'a'..'z' -> c - 87, anything else -> c - 48, kept to 8 bits.
constexpr uint8_t HexDigitValue(char c) {
  return detail::kHexDigitTable[static_cast<uint8_t>(c)];
}

constexpr uint8_t HexPairValue(char hi, char lo) {
  return static_cast<uint8_t>(HexDigitValue(hi) * 16 + HexDigitValue(lo));
}

}  // namespace quorlin
