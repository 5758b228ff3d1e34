#pragma once
// printf-style formatting into a std::string of whatever length it needs.

#include <string>

namespace quorlin {

[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);

}  // namespace quorlin
