/*
 * Formats printf-style text into a std::string and handles UTF-8 text. IsValidUtf8 checks
 * well-formedness, and Utf8ToLatin1 runs it first so that it can read each continuation byte
 * without a bounds check. Utf8CutLength trims at a character boundary, and ToUpper changes case.
 */
#include "state/text_format.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace quorlin {

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list sizing;
  va_copy(sizing, args);
  // Measures first with a copy of the arguments, because a va_list that vsnprintf has used cannot
  // be read again; args stays unread for the write.
  const int length = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  std::string text;
  // A zero length (an empty result) or a negative one (a formatting error) leaves the text empty.
  if (length > 0) {
    // vsnprintf ends its output with a NUL inside the size it is given, so one extra byte is
    // reserved and then dropped.
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

size_t Utf8CutLength(std::string_view text, size_t size) {
  // Otherwise cut starts at size and steps back over continuation bytes (10xxxxxx). For "a" + C3
  // A9 and size 2, byte 2 is A9, so the cut is 1.
  if (text.size() <= size) return text.size();
  size_t cut = size;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

std::optional<std::string> Utf8ToLatin1(std::string_view text) {
  if (!IsValidUtf8(text)) return std::nullopt;
  std::string codes;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      codes.push_back(static_cast<char>(lead));
      continue;
    }
    // Two-byte forms led by 0xC2 and 0xC3 are U+0080..U+00FF; valid UTF-8 has
    // their continuation byte next.
    if (lead != 0xC2 && lead != 0xC3) return std::nullopt;
    // Joins 5 bits of the lead and 6 of the continuation: C3 A9 gives 0xE9, and C2 A0 gives 0xA0.
    // The ++i skips the continuation.
    codes.push_back(static_cast<char>(((lead & 0x1F) << 6) | (static_cast<uint8_t>(text[++i]) & 0x3F)));
  }
  return codes;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t min = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, cp = lead & 0x07;
    } else {
      return false;
    }
    // Fails when fewer than extra bytes follow the lead.
    if (text.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0 < 0x80 (overlong), and F4 90 80 80 decodes to 0x110000; both fail, as do
    // the surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string ToUpper(std::string_view text) {
  std::string upper(text);
  // Each byte goes through unsigned char, because std::toupper takes only values that fit an
  // unsigned char (or EOF).
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

}  // namespace quorlin
