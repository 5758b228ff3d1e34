/*
 * Pairs each numeric ChipMap field with its name as text, with each value converted to int64_t so
 * every field is reported through one type.
 */
#include "chips/chip_fields.h"

namespace quorlin {

std::array<ChipFieldValue, kChipFieldCount> ChipFieldValues(const ChipMap& s) {
  // The braces must hold exactly kChipFieldCount entries. Fewer would leave trailing elements with
  // an empty name and value 0, and more would not compile.
  return {{
      {"FamilyCode", s.FamilyCode},
      {"ChipVariant", s.ChipVariant},
      {"IsMSPM0", s.IsMSPM0},
      {"UsesFlashDriver", s.UsesFlashDriver},
      {"FlashSizeKB", s.FlashSizeKB},
      {"MainFlashStart", s.MainFlashStart},
      {"MainFlashEnd", s.MainFlashEnd},
      {"InfoSegCount", s.InfoSegCount},
      {"InfoFlashStart", s.InfoFlashStart},
      {"InfoFlashEnd", s.InfoFlashEnd},
      {"InfoFlashSize", s.InfoFlashSize},
      {"BslFlashStart", s.BslFlashStart},
      {"BslFlashEnd", s.BslFlashEnd},
      {"BslSizeAdjust", s.BslSizeAdjust},
      {"MainStartOffset", s.MainStartOffset},
      {"ChipFlags", s.ChipFlags},
      {"M0SubFamily", s.M0SubFamily},
      {"BlankCrc32", s.BlankCrc32},
      {"FamilyFlags", s.FamilyFlags},
      {"EraseCtlWord", s.EraseCtlWord},
  }};
}

}  // namespace quorlin
