#pragma once
// Integers typed by the operator: decimal, or hexadecimal after a leading 0x.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorlin {

// The 32-bit value of text, or nothing when text is not an integer. Leading
// blanks and a sign are allowed; the value must fit 32 bits, signed or
// unsigned (so "4294967295", "0xFFFFFFFF" and "-1" are all 0xFFFFFFFF).
std::optional<uint32_t> ParseInteger32(std::string_view text);

// The low 32 bits of a 64-bit integer text (decimal or 0x hexadecimal), or
// nothing when text is not such an integer.
std::optional<uint32_t> ParseInteger64Low32(std::string_view text);

// The conversion error that aborts a command, quoting the text.
std::string ConversionErrorText(std::string_view text);

}  // namespace quorlin
