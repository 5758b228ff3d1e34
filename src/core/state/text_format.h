#pragma once
// printf-style formatting into a std::string of whatever length it needs.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorlin {

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

// The text with its ASCII letters in upper case.
std::string ToUpper(std::string_view text);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The Latin-1 codes of UTF-8 text, one byte a character; nullopt when the
// text is not UTF-8 or holds a character past U+00FF.
std::optional<std::string> Utf8ToLatin1(std::string_view text);

// How many bytes of text fit in size bytes without splitting a UTF-8 character.
size_t Utf8CutLength(std::string_view text, size_t size);

}  // namespace quorlin
