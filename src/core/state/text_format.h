#pragma once
// printf-style formatting into a std::string of whatever length it needs.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorlin {

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

// The text with its ASCII letters in upper case.
std::string ToUpper(std::string_view text);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// How many bytes of text fit in size bytes without splitting a UTF-8 character.
size_t Utf8CutLength(std::string_view text, size_t size);

}  // namespace quorlin
