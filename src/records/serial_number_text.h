#pragma once
// How a serial number is written in rows and reports: 8 hex digits for a
// 4-byte number, 16 for an 8-byte one.

#include <cstdint>
#include <cstdio>
#include <string>

namespace quorlin {

inline std::string SerialNumberText(uint64_t number, int length) {
  char text[24];
  std::snprintf(text, sizeof text, length == 8 ? "0x%016llX" : "0x%08llX",
                static_cast<unsigned long long>(number));
  return text;
}

}  // namespace quorlin
