/*
 * Turns operator-typed integer text into 32-bit values. ParseMagnitude does the shared work of
 * skipping blanks, reading one sign, an optional 0x prefix and the digits, and refusing any
 * magnitude past a limit. The two public parsers differ only in that limit and in how a negative
 * number folds into 32 bits.
 */
#include "state/integer_text.h"

namespace quorlin {
namespace {

// Maps a character to its digit value, or -1 when the value is not below base; for example 'a' in
// base 10 gives 10, which is refused.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

struct SignedMagnitude {
  bool Negative = false;
  uint64_t Magnitude = 0;
};

// Blanks, a sign, an optional 0x, then digits; nothing when the text is no
// integer or its magnitude exceeds limit.
std::optional<SignedMagnitude> ParseMagnitude(std::string_view text, uint64_t limit) {
  // Only spaces are skipped, and only at the front: a trailing blank fails the digit loop.
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  SignedMagnitude out;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) out.Negative = text[pos++] == '-';
  int base = 10;
  // The prefix is read after the sign, so "-0x10" parses as minus 16.
  if (text.size() - pos >= 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  // Leaves "", "   ", "-" and "0x" with no digits, so they give nothing.
  if (pos == text.size()) return std::nullopt;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(text[pos], base);
    if (digit < 0) return std::nullopt;
    const auto d = static_cast<uint64_t>(digit);
    // Refuses a step where magnitude * base + d would exceed limit. With limit 0xFFFFFFFF, base 10
    // and magnitude 429496729, d = 5 passes ((4294967295 - 5) / 10 = 429496729), but d = 6 fails
    // (428... < 429496729).
    if (out.Magnitude > (limit - d) / static_cast<uint64_t>(base)) return std::nullopt;
    out.Magnitude = out.Magnitude * static_cast<uint64_t>(base) + d;
  }
  return out;
}

}  // namespace

std::optional<uint32_t> ParseInteger32(std::string_view text) {
  const auto parsed = ParseMagnitude(text, 0xFFFFFFFFull);
  if (!parsed) return std::nullopt;
  if (!parsed->Negative) return static_cast<uint32_t>(parsed->Magnitude);
  // Negatives reach down to -2147483648; -1 becomes 0x100000000 - 1 = 0xFFFFFFFF, and "-0" becomes
  // 0.
  if (parsed->Magnitude > 0x80000000ull) return std::nullopt;
  return static_cast<uint32_t>(0x100000000ull - parsed->Magnitude);
}

std::optional<uint32_t> ParseInteger64Low32(std::string_view text) {
  const auto parsed = ParseMagnitude(text, UINT64_MAX);
  if (!parsed) return std::nullopt;
  if (parsed->Negative && parsed->Magnitude > 0x8000000000000000ull) return std::nullopt;
  // The subtraction wraps modulo 2^64, so -1 keeps 0xFFFFFFFF as its low 32 bits; 0x100000005
  // keeps 5.
  const uint64_t value = parsed->Negative ? 0 - parsed->Magnitude : parsed->Magnitude;
  return static_cast<uint32_t>(value);
}

std::string ConversionErrorText(std::string_view text) {
  std::string message = "'";
  message.append(text);
  message.append("' is not a valid integer value.");
  return message;
}

}  // namespace quorlin
