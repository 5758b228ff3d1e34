#pragma once
// The chip parameters of AppState by name, for tools and reports that show
// them all. ChipName is the one text field; the others are listed here.

#include <array>
#include <cstdint>
#include <string_view>

#include "state/app_state.h"

namespace quorlin {

struct ChipFieldValue {
  std::string_view Name;
  int64_t Value;
};

inline constexpr size_t kChipFieldCount = 20;

// Every numeric chip parameter under its AppState name, in record order.
std::array<ChipFieldValue, kChipFieldCount> ChipFieldValues(const ChipMap& s);

}  // namespace quorlin
