#pragma once
// The built-in chip table: every series the chip dialog lists, with its family
// code and its chips in list order. Read-only data.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorlin {

struct ChipSeries {
  std::string_view Label;  // as the dialog's series list shows it
  uint8_t FamilyCode;
  std::span<const std::string_view> Chips;
};

inline constexpr int kChipSeriesCount = 28;

// The 28 series in dialog order.
std::span<const ChipSeries> ChipSeriesTable();

struct ChipPosition {
  int Series = 0;
  int Chip = 0;
};

// The first entry of the table, in table order, whose name equals name exactly.
std::optional<ChipPosition> FindChip(std::string_view name);

// The count names of the table nearest to name (fewest letters to change,
// case ignored), nearest first: suggestions for a mistyped name.
std::vector<std::string_view> ClosestChipNames(std::string_view name, size_t count);

// True when series and chip index an entry of the table.
bool IsChipPosition(int series, int chip);

// Chips of the table that the family rules would not size: the memory
// organisation the chip maker publishes for each. The family rule of the chip's
// series applies the entry whose name starts the chip name.
struct PublishedChipMap {
  std::string_view Name;
  uint16_t FlashSizeKB;
  uint32_t MainFlashStart;
  uint8_t InfoSegCount;  // 128-byte information segments
};

std::span<const PublishedChipMap> PublishedChipMaps();
const PublishedChipMap* FindPublishedChipMap(std::string_view name);

}  // namespace quorlin
