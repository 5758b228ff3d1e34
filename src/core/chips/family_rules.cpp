/*
 * Derives a chip's memory map and capability bits from its name and family code, in two phases
 * that work in place on one ChipMap. ApplyFamilyRule takes the family code from the chip table,
 * seeds ChipVariant with the list position, and runs one family rule. Each rule reads sizes from
 * fixed character positions of ChipName, mostly through small digit tables with a fallback size.
 * CompleteChipMap then derives the BSL area, the information and main ranges and the flag bits
 * from what phase 1 left. Fields a rule does not set keep their earlier values, so phase 2 must
 * follow phase 1 for the same chip.
 */
#include "chips/family_rules.h"

#include <array>
#include <initializer_list>
#include <string_view>

#include "chips/chip_tables.h"
#include "image/checksums.h"
#include "state/app_state.h"

namespace quorlin {
namespace {

// The character code at position k; past the end of the name it reads as the
// terminating zero, so short and typed names stay inside the string.
uint8_t CharAt(std::string_view name, size_t k) {
  return k < name.size() ? static_cast<uint8_t>(name[k]) : 0;
}

// Two digits read as a number; other characters give values that no size list
// holds. Taken modulo 256.
uint8_t PairAt(std::string_view name, size_t k) {
  return static_cast<uint8_t>(10 * (CharAt(name, k) - '0') + (CharAt(name, k + 1) - '0'));
}

struct CharSize {
  char Char;
  uint16_t SizeKB;
};

// Rows are scanned in order and the first matching character wins. Any unlisted character gives
// other, including the zero that CharAt returns past the name's end.
uint16_t SizeByChar(uint8_t c, std::initializer_list<CharSize> table, uint16_t other) {
  for (const CharSize& row : table)
    if (static_cast<uint8_t>(row.Char) == c) return row.SizeKB;
  return other;
}

struct PairSize {
  std::initializer_list<int> Pairs;
  uint16_t SizeKB;
};

// Rows and the pairs inside each row are searched in order, and the first hit returns. Example:
// MSP430F5529 gives pair 29, which is in no F55 row, so it takes the fallback 128.
uint16_t SizeByPair(uint8_t pair, std::initializer_list<PairSize> table, uint16_t other) {
  for (const PairSize& row : table)
    for (int p : row.Pairs)
      if (p == pair) return row.SizeKB;
  return other;
}

// The digit tables S1 and S2; any other character gives 60.
uint16_t SizeS1(uint8_t c) {
  // Example: '7' gives 32 KB; '9', a letter or the end of the name gives 60.
  constexpr std::array<uint16_t, 9> kS1{1, 2, 4, 8, 12, 16, 24, 32, 48};
  return c >= '0' && c <= '8' ? kS1[c - '0'] : 60;
}

uint16_t SizeS2(uint8_t c) {
  // Digits 0 to 2 give 60, the same as a non-digit.
  constexpr std::array<uint16_t, 9> kS2{60, 60, 60, 8, 12, 16, 24, 32, 48};
  return c >= '0' && c <= '8' ? kS2[c - '0'] : 60;
}

uint32_t StartBelow64K(uint16_t sizeKB) {
  // Returns the start of a range of sizeKB that ends at 0xFFFF: 8 KB gives 0x10000 - 0x2000 =
  // 0xE000. Every caller passes a size below 64.
  return 0x10000u - static_cast<uint32_t>(sizeKB) * 1024u;
}

// Families 0x00 and 0x10: one segment at 0x1080 on 1 KB parts, else two at 0x1000.
void SmallInfoMap(ChipMap& s) {
  if (s.FlashSizeKB == 1) {
    s.InfoSegCount = 1;
    s.InfoFlashStart = 0x1080;
  } else {
    s.InfoSegCount = 2;
    s.InfoFlashStart = 0x1000;
  }
}

void RuleF1(ChipMap& s, std::string_view name) {
  // MSP430F1611 has '1' at position 10 and gets 48 KB; an unlisted character there gets 55. Other
  // names use the S1 digit at position 9: MSP430F147 gets 32 KB, and MSP430F149 gets 60.
  if (name.starts_with("MSP430F161"))
    s.FlashSizeKB = SizeByChar(CharAt(name, 10), {{'0', 32}, {'1', 48}}, 55);
  else
    s.FlashSizeKB = SizeS1(CharAt(name, 9));
  SmallInfoMap(s);
}

void RuleF2(ChipMap& s, std::string_view name) {
  if (name.starts_with("MSP430AFE2")) {
    s.FlashSizeKB = SizeByChar(CharAt(name, 10), {{'2', 4}, {'3', 8}, {'4', 12}, {'5', 16}}, 24);
    // Adds 64 to the list position that ApplyFamilyRule stored, with uint8_t wrap-around. Phase 2
    // counts any variant of 64 or more as SBW.
    s.ChipVariant = static_cast<uint8_t>(s.ChipVariant + 64);
  } else if (name.starts_with("MSP430G2")) {
    s.FlashSizeKB =
        SizeByChar(CharAt(name, 8),
                   {{'1', 1}, {'2', 2}, {'3', 4}, {'4', 8}, {'5', 16}, {'6', 24}, {'7', 32}, {'8', 48}}, 56);
    // These replace the list position with 128, 144 or 148. All are at least 64, so phase 2 sets
    // the SBW bit for them.
    switch (CharAt(name, 10)) {
      case '3':
        s.ChipVariant = 128;
        break;
      case '4':
        s.ChipVariant = 144;
        break;
      case '5':
        s.ChipVariant = 148;
        break;
      default:
        break;
    }
  } else if (name.starts_with("MSP430F241")) {
    // Example: MSP430F2418 has '8' at position 10 and gets 116 KB. An unlisted character gets 120.
    s.FlashSizeKB = SizeByChar(CharAt(name, 10), {{'0', 56}, {'6', 92}, {'7', 92}, {'8', 116}}, 120);
  } else if (name.starts_with("MSP430F261")) {
    s.FlashSizeKB = SizeByChar(CharAt(name, 10), {{'6', 92}, {'7', 92}, {'8', 116}}, 120);
  } else {
    s.FlashSizeKB = SizeS1(CharAt(name, 9));
  }
  SmallInfoMap(s);
}

void RuleI2(ChipMap& s, std::string_view name) {
  // Any character but '0' gives 32 KB, including the zero read past a short name's end.
  s.FlashSizeKB = CharAt(name, 10) == '0' ? 16 : 32;
  s.InfoSegCount = 1;
  s.InfoFlashStart = 0x1000;
}

void RuleF4(ChipMap& s, std::string_view name) {
  s.FlashSizeKB = SizeS1(CharAt(name, 9));
  // These are exact comparisons, so a longer name keeps its list position as the variant.
  if (name == "MSP430F4132") s.ChipVariant = 128;
  if (name == "MSP430F4152") s.ChipVariant = 129;
  s.InfoSegCount = 2;
  s.InfoFlashStart = 0x1000;
}

void RuleFe4(ChipMap& s, std::string_view name) {
  // Reads position 10, one later than RuleF4, since these prefixes carry a second letter after
  // "F". For example, "MSP430FG4" has letters at positions 6 and 7.
  s.FlashSizeKB = SizeS2(CharAt(name, 10));
  if (name.starts_with("MSP430FG4")) s.ChipVariant = static_cast<uint8_t>(s.ChipVariant + 80);
  // Wraps modulo 256 when the variant is below 96.
  if (name.starts_with("MSP430FW4")) s.ChipVariant = static_cast<uint8_t>(s.ChipVariant - 96);
  s.InfoSegCount = 2;
  s.InfoFlashStart = 0x1000;
}

void RuleF461(ChipMap& s, std::string_view name) {
  // The two named prefixes are tested first. They fix 92 KB and their own main start; every other
  // name is sized from position 10.
  if (name.starts_with("MSP430FG4616")) {
    s.FlashSizeKB = 92;
    s.MainFlashStart = 0x2100;
  } else if (name.starts_with("MSP430FE461")) {
    s.FlashSizeKB = 92;
    s.MainFlashStart = 0x3100;
  } else {
    s.FlashSizeKB = SizeByChar(CharAt(name, 10), {{'6', 92}, {'7', 92}, {'8', 116}}, 120);
  }
  s.InfoSegCount = 2;
  s.InfoFlashStart = 0x1000;
}

void RuleF471(ChipMap& s, std::string_view name) {
  struct Row {
    std::string_view Prefix;
    uint16_t SizeKB;
    uint32_t MainStart;  // 0: the row sets no main range
    uint32_t MainEnd;
    uint8_t InfoSegCount;
  };
  // Rows are tried in order on the name's prefix, and the first hit applies. A name matching no
  // row keeps its previous size and segment count, but still gets InfoFlashStart below.
  constexpr Row kRows[] = {
      {"MSP430FG477", 32, 0, 0, 2},
      {"MSP430FG478", 48, 0, 0, 2},
      {"MSP430FG479", 60, 0, 0, 2},
      {"MSP430F4712", 56, 0x2100, 0x18FFF, 4},
      {"MSP430F4716", 92, 0x2100, 0x18FFF, 4},
      {"MSP430F4717", 92, 0x3100, 0x19FFF, 4},
      {"MSP430F4718", 116, 0x3100, 0x19FFF, 4},
      {"MSP430F4719", 120, 0x3100, 0x19FFF, 4},
  };
  for (const Row& row : kRows) {
    if (!name.starts_with(row.Prefix)) continue;
    s.FlashSizeKB = row.SizeKB;
    if (row.MainStart != 0) {
      s.MainFlashStart = row.MainStart;
      s.MainFlashEnd = row.MainEnd;
    }
    s.InfoSegCount = row.InfoSegCount;
    break;
  }
  s.InfoFlashStart = 0x1000;
}

void RuleDrv91(ChipMap& s) {
  // Zero segments make InfoOptionAvailable false for this family.
  s.InfoSegCount = 0;
  s.InfoFlashStart = 0x1000;
  s.FlashSizeKB = 32;
  s.MainFlashStart = 0x8000;
  s.FamilyCode = kFamilyDrv91;
}

// The F5 and F6 parts: main flash from start, four information segments at 0x1800.
void SetF5F6Map(ChipMap& s, uint16_t size, uint32_t start) {
  s.FlashSizeKB = size;
  s.MainFlashStart = start;
  s.InfoSegCount = 4;
  s.InfoFlashStart = 0x1800;
}

void RuleF5(ChipMap& s, std::string_view name) {
  // Starts at zero, but an unknown name returns before SetF5F6Map, leaving the map as it was.
  uint16_t size = 0;
  uint32_t start = 0;
  if (name.starts_with("MSP430F51")) {
    size = SizeS2(CharAt(name, 9));
    start = 0x5C00;
  } else if (name.starts_with("MSP430F52")) {
    size = SizeByChar(CharAt(name, 10), {{'2', 64}, {'3', 96}, {'4', 128}, {'7', 64}, {'8', 96}, {'9', 128}},
                      60);
    start = 0x4400;
  } else if (name.starts_with("MSP430F53")) {
    // Example: MSP430F5310 gives pair 10 and 32 KB, so the main start is StartBelow64K(32) =
    // 0x8000. Pair 40 gives 64 KB with start 0x4400. Pair 59 gives 512 KB with start 0x8000.
    size = SizeByPair(PairAt(name, 9),
                      {{{4}, 8},
                       {{8}, 16},
                       {{9}, 24},
                       {{10}, 32},
                       {{24, 25, 40}, 64},
                       {{26, 27, 41}, 96},
                       {{35, 38}, 256},
                       {{58}, 384},
                       {{59}, 512}},
                      128);
    // Sizes above 255 are the 256, 384 and 512 KB rows.
    start = size > 255 ? 0x8000 : size >= 64 ? 0x4400 : StartBelow64K(size);
  } else if (name.starts_with("MSP430F54")) {
    size = SizeByPair(PairAt(name, 9), {{{18, 19}, 128}, {{35, 36}, 192}}, 256);
    start = 0x5C00;
  } else if (name.starts_with("MSP430F55")) {
    size = SizeByPair(PairAt(name, 9),
                      {{{0, 4}, 8},
                       {{1, 5, 8}, 16},
                       {{2, 6, 9}, 24},
                       {{3, 7, 10, 13, 21, 22, 23}, 32},
                       {{14, 15, 24, 25}, 64},
                       {{16, 17, 26, 27}, 96}},
                      128);
    // Example: MSP430F5529 gets 128 KB and starts at 0x4400.
    start = size >= 64 ? 0x4400 : StartBelow64K(size);
  } else if (name.starts_with("MSP430F56")) {
    size = SizeByPair(PairAt(name, 9),
                      {{{30, 33, 36}, 128}, {{31, 34, 37}, 192}, {{32, 35, 38}, 256}, {{58}, 384}}, 512);
    start = 0x8000;
  } else if (const PublishedChipMap* map = FindPublishedChipMap(name)) {
    size = map->FlashSizeKB;
    start = map->MainFlashStart;
  } else {
    return;
  }
  SetF5F6Map(s, size, start);
}

void RuleF6(ChipMap& s, std::string_view name) {
  uint16_t size = 0;
  // F64 and F66 parts keep this default start; only the F67 branch computes its own.
  uint32_t start = 0x8000;
  if (name.starts_with("MSP430F64")) {
    size = SizeByPair(PairAt(name, 9), {{{33, 36}, 128}, {{34, 37}, 192}, {{35, 38}, 256}, {{58}, 384}}, 512);
  } else if (name.starts_with("MSP430F66")) {
    size = SizeByPair(PairAt(name, 9),
                      {{{30, 31, 33, 36}, 128}, {{34, 37}, 192}, {{32, 35, 38}, 256}, {{58}, 384}}, 512);
  } else if (name.starts_with("MSP430F67")) {
    size = SizeByPair(PairAt(name, 9),
                      {{{20, 30}, 16}, {{21}, 32}, {{22}, 48}, {{23, 33}, 64}, {{24, 34}, 96}}, 128);
    // Example: MSP430F6721 gives pair 21, so 32 KB from 0x8000; pair 24 gives 96 KB from 0x4000.
    start = size >= 64 ? 0x4000 : StartBelow64K(size);
  } else {
    return;
  }
  SetF5F6Map(s, size, start);
}

void RuleFr2(ChipMap& s, std::string_view name) {
  // Set for every FR2 name, including those that match no branch below and keep their previous
  // sizes.
  s.InfoFlashStart = 0x1800;
  const auto set = [&s](uint16_t size, uint8_t segments) {
    s.FlashSizeKB = size;
    s.InfoSegCount = segments;
  };
  // Phase 2 adds the offset in 256-byte steps to the main start, but only while
  // kChipFlagMainOffset is set.
  const auto offsetStart = [&s](uint8_t offset) {
    s.MainStartOffset = offset;
    s.ChipFlags |= kChipFlagMainOffset;
  };
  if (name.starts_with("MSP430FR2032")) {
    set(8, 4);
  } else if (name.starts_with("MSP430FR2033")) {
    set(15, 4);
  } else if (name.starts_with("MSP430FR2110")) {
    set(2, 0);
  } else if (name.starts_with("MSP430FR2111") || name.starts_with("MSP430FR2311")) {
    set(4, 0);
    offsetStart(1);
  } else if (name.starts_with("MSP430FR2433")) {
    set(15, 4);
  } else if (name.starts_with("MSP430FR4131")) {
    set(4, 4);
  } else if (name.starts_with("MSP430FR4132")) {
    set(8, 4);
  } else if (name.starts_with("MSP430FR4133")) {
    set(15, 4);
  } else if (name.starts_with("MSP430FR253") || name.starts_with("MSP430FR263")) {
    set(SizeByChar(CharAt(name, 11), {{'1', 4}, {'2', 8}}, 15), 4);
    s.ChipVariant = 64;
  } else if (name.starts_with("MSP430FR2512")) {
    set(8, 2);
    offsetStart(3);
    s.ChipVariant = 18;
  } else if (name.starts_with("MSP430FR2522")) {
    set(8, 2);
    offsetStart(3);
    s.ChipVariant = 19;
  } else if (const PublishedChipMap* map = FindPublishedChipMap(name)) {
    set(map->FlashSizeKB, map->InfoSegCount);
    s.MainFlashStart = map->MainFlashStart;
  }
}

void RuleFr5(ChipMap& s, std::string_view name) {
  // Example: MSP430FR5739 gives pair 39 and 16 KB, so its main start becomes 0xC200.
  const uint8_t pair = PairAt(name, 10);
  if (name.starts_with("MSP430FR57")) {
    s.InfoSegCount = 1;
    s.InfoFlashStart = 0x1800;
    // The fallback is the current FlashSizeKB. An unlisted pair therefore keeps the previous
    // chip's size, and keeps its start unless that size is 4, 8 or 16.
    s.FlashSizeKB = SizeByPair(pair,
                               {{{20, 21, 30, 31}, 4},
                                {{22, 23, 24, 25, 32, 33, 34, 35}, 8},
                                {{26, 27, 28, 29, 36, 37, 38, 39}, 16}},
                               s.FlashSizeKB);
    // The 16 KB parts keep 512 bytes below the main FRAM; the 4 and 8 KB parts
    // fill up to 0xFFFF like every small part of the family.
    if (s.FlashSizeKB == 16) s.MainFlashStart = 0xC200;
    // Example: 8 KB starts at 0xE000.
    if (s.FlashSizeKB == 4 || s.FlashSizeKB == 8) s.MainFlashStart = StartBelow64K(s.FlashSizeKB);
  } else if (name.starts_with("MSP430FR58") || name.starts_with("MSP430FR59")) {
    s.InfoSegCount = 4;
    s.InfoFlashStart = 0x1800;
    // Example: MSP430FR5969 gives pair 69 and 63 KB; an unlisted pair gets 127.
    s.FlashSizeKB =
        SizeByPair(pair, {{{47, 57, 67}, 32}, {{48, 58, 68}, 47}, {{49, 59, 69, 87}, 63}, {{88}, 95}}, 127);
  }
}

void RuleFr6(ChipMap& s, std::string_view name) {
  const uint8_t pair = PairAt(name, 10);
  if (name.starts_with("MSP430FR68")) {
    s.InfoSegCount = 4;
    s.InfoFlashStart = 0x1800;
    s.FlashSizeKB = SizeByPair(pair, {{{20}, 32}, {{22, 70, 72, 77, 87}, 63}, {{88}, 95}}, 127);
  } else if (name.starts_with("MSP430FR69")) {
    s.InfoSegCount = 4;
    s.InfoFlashStart = 0x1800;
    s.FlashSizeKB = SizeByPair(pair, {{{20}, 32}, {{22, 27, 70, 72, 77, 87}, 63}, {{28, 88}, 95}}, 127);
  } else if (name.starts_with("MSP430FR60")) {
    s.InfoSegCount = 0;
    s.ChipVariant = 128;
    s.InfoFlashStart = 0x1900;
    // Example: MSP430FR6047 has '7' at position 11 and gets 256 KB; '5' gets 128.
    s.FlashSizeKB = CharAt(name, 11) == '5' ? 128 : 256;
  }
  // Runs after every branch, and also for names matching none. Any character below '3' at position
  // 11, or the end of the name, removes the information segments.
  if (CharAt(name, 11) < '3') s.InfoSegCount = 0;
}

void RuleMspm0(ChipMap& s, std::string_view name) {
  s.UsesFlashDriver = 1;
  s.IsMSPM0 = 1;
  s.FamilyFlags = 0;
  if (name.starts_with("MSPM0L122") || name.starts_with("MSPM0L222"))
    s.ChipVariant |= kVariantMspm0L122;
  else
    s.ChipVariant &= static_cast<uint8_t>(~kVariantMspm0L122);
  // Example: MSPM0L1306 has '6' at position 9 and gets 64 KB; an unlisted character gets 128.
  s.FlashSizeKB = SizeByChar(CharAt(name, 9), {{'3', 8}, {'4', 16}, {'5', 32}, {'6', 64}, {'8', 256}}, 128);
  // Must follow the size assignment, because the CRC depends on FlashSizeKB.
  s.BlankCrc32 = BlankCrc32Calc(s.FlashSizeKB);
  if (name.starts_with("MSPM0C11"))
    s.M0SubFamily = 3;
  else if (name.starts_with("MSPM0L11"))
    s.M0SubFamily = 1;
  else if (name.starts_with("MSPM0L13"))
    s.M0SubFamily = s.FlashSizeKB < 32 ? 2 : 1;
  else
    s.M0SubFamily = 0;
  s.InfoSegCount = name.starts_with("MSPM0C11") ? 2 : 4;
  s.InfoFlashStart = 0x41C00000;
  s.InfoFlashEnd = 0x41C00000u + s.InfoSegCount * kInfoSegmentSize - 1;
  s.FamilyCode = kFamilyMspm0;
  s.MainFlashStart = 0;
  // Example: 64 KB ends at 0xFFFF.
  s.MainFlashEnd = static_cast<uint32_t>(s.FlashSizeKB) * 1024u - 1;
}

// Main flash start of the parts of 64 KB and more in families up to 0x60.
uint32_t LargeChipStart(std::string_view name, uint16_t sizeKB) {
  const auto startsWithAny = [name](std::initializer_list<std::string_view> prefixes) {
    for (std::string_view p : prefixes)
      if (name.starts_with(p)) return true;
    return false;
  };
  // F241x parts of 120 KB start at 0x2100; smaller ones start at 0x3100.
  if (name.starts_with("MSP430F241")) return sizeKB >= 120 ? 0x2100 : 0x3100;
  if (startsWithAny(
          {"MSP430F2616", "MSP430F4616", "MSP430F4716", "MSP430F4719", "MSP430FG4616", "MSP430FG4619"}))
    return 0x2100;
  if (startsWithAny({"MSP430F2617", "MSP430F2618", "MSP430F4617", "MSP430F4618", "MSP430F4717", "MSP430F4718",
                     "MSP430FG4617", "MSP430FG4618"}))
    return 0x3100;
  if (startsWithAny({"MSP430F2619", "MSP430F4619"})) return 0x1100;
  // Also reached by any 64 KB or larger part whose name none of the lists start.
  return 0x3100;  // every other part above 60 KB
}

uint32_t SmallChipStart(uint16_t sizeKB) {
  // Any unlisted size, such as the 60 KB fallback of the digit tables, gives 0x1100.
  switch (sizeKB) {
    case 1:
      return 0xFC00;
    case 2:
      return 0xF800;
    case 4:
      return 0xF000;
    case 8:
      return 0xE000;
    case 12:
      return 0xD000;
    case 16:
      return 0xC000;
    case 24:
      return 0xA000;
    case 32:
      return 0x8000;
    case 48:
      return 0x4000;
    case 55:
      return 0x2500;
    case 56:
      return 0x2100;
    default:
      return 0x1100;
  }
}

void SetBsl(ChipMap& s, uint16_t start, uint16_t end) {
  s.BslFlashStart = start;
  s.BslFlashEnd = end;
}

void SetInfo(ChipMap& s, uint8_t segments, uint32_t start, uint32_t end, uint16_t size) {
  s.InfoSegCount = segments;
  s.InfoFlashStart = start;
  s.InfoFlashEnd = end;
  s.InfoFlashSize = size;
}

}  // namespace

// ChipVariant is seeded before the rule, because several rules add to it or replace it. Exactly
// one rule runs at most. A family code matching none changes only FamilyCode and ChipVariant.
bool ApplyFamilyRule(ChipMap& state, int series, int chip) {
  if (!IsChipPosition(series, chip)) return false;
  state.FamilyCode = ChipSeriesTable()[static_cast<size_t>(series)].FamilyCode;
  state.ChipVariant = static_cast<uint8_t>(chip);
  const std::string_view name = state.ChipName;
  const uint8_t f = state.FamilyCode;
  if (f == kFamilyF1)
    RuleF1(state, name);
  else if (f == kFamilyF2)
    RuleF2(state, name);
  else if (f == kFamilyI2)
    RuleI2(state, name);
  else if (f == kFamilyF4)
    RuleF4(state, name);
  else if (f == kFamilyFe4)
    RuleFe4(state, name);
  else if (f == kFamilyF461)
    RuleF461(state, name);
  else if (f == kFamilyF471)
    RuleF471(state, name);
  else if (f == kFamilyDrv91)
    RuleDrv91(state);
  else if (f >= kFamilyF5 && f <= kFamilyF5Last)
    RuleF5(state, name);
  else if (f >= kFamilyF6 && f <= kFamilyF6Last)
    RuleF6(state, name);
  else if (f == kFamilyFr2)
    RuleFr2(state, name);
  else if (IsMspm0Family(f))
    RuleMspm0(state, name);
  else if (f >= kFamilyFr5 && f <= kFamilyFr5Last)
    RuleFr5(state, name);
  else if (f >= kFamilyFr6 && f <= kFamilyFr6Last)
    RuleFr6(state, name);
  return true;
}

bool InfoOptionAvailable(const ChipMap& state) {
  return state.InfoSegCount != 0;
}

uint32_t InfoSegmentBytes(uint8_t familyCode) {
  constexpr uint32_t kI2SegmentBytes = 1024;
  return familyCode == kFamilyI2 ? kI2SegmentBytes : kInfoSegmentSize;
}

void CompleteChipMap(ChipMap& s) {
  const uint8_t f = s.FamilyCode;
  // MSPM0 maps are finished by RuleMspm0, so none of the steps below run for them.
  if (IsMspm0Family(f)) return;  // complete after phase 1
  const std::string_view name = s.ChipName;
  const uint32_t bytes = static_cast<uint32_t>(s.FlashSizeKB) * 1024u;

  // A. BSL area and large-memory bit.
  if (f < kFamilyF5) {
    SetBsl(s, 0x0C00, 0x0FFF);
    // Assigning the whole byte drops every flag left by an earlier chip. Section D then sets the
    // info and SBW bits again.
    s.FamilyFlags = s.FlashSizeKB > 64 ? kFamilyLargeFlash : 0;
  } else if (f == kFamilyDrv91) {
    SetBsl(s, 0x1800, 0x1BFF);
    s.BslSizeAdjust = 0;
  } else {
    SetBsl(s, 0x1000, 0x17FF);
    s.FamilyFlags = kFamilyLargeFlash;
  }
  // Bit 3 of the erase word belongs to family 0x50 alone: a chip chosen after
  // one of them must not inherit it.
  if (f == kFamilyF461)
    s.EraseCtlWord |= kEraseCtlF461;
  else
    s.EraseCtlWord &= static_cast<uint16_t>(~kEraseCtlF461);

  // B. Information map.
  if (f == kFamilyI2) {
    // Gives one segment from 0x1000 to 0x13FF, 1024 bytes long.
    SetInfo(s, 1, 0x1000, 0x1000u + InfoSegmentBytes(f) - 1, static_cast<uint16_t>(InfoSegmentBytes(f)));
  } else if (f == kFamilyFr2) {
    // Uses the count phase 1 left. With zero segments, the size is 0.
    SetInfo(s, s.InfoSegCount, 0x1800, 0x1800u + s.InfoSegCount * kInfoSegmentSize - 1,
            static_cast<uint16_t>(s.InfoSegCount * kInfoSegmentSize));
  } else if (f == kFamilyFr5) {
    SetInfo(s, 2, 0x1800, 0x18FF, 256);
  } else if (f == kFamilyDrv91) {
    s.InfoSegCount = 0;
    s.InfoFlashStart = 0x1000;
  } else if (f >= kFamilyFr5FourInfo) {
    SetInfo(s, 4, 0x1800, 0x19FF, 512);
  } else {
    // With zero segments the end keeps its earlier value and the size becomes 0.
    if (s.InfoSegCount != 0) s.InfoFlashEnd = s.InfoFlashStart + s.InfoSegCount * kInfoSegmentSize - 1;
    s.InfoFlashSize = static_cast<uint16_t>(s.InfoSegCount * kInfoSegmentSize);
  }

  // C. Main map.
  if (f <= kFamilyF471) {
    if (s.FlashSizeKB >= 64) {
      s.MainFlashStart = LargeChipStart(name, s.FlashSizeKB);
      // Removes the bits 0x700 of the start from the end. Example: 0x3100 and 116 KB gives 0x3100
      // + 0x1D000 - 1 - 0x100 = 0x1FFFF. 0x2100 and 92 KB gives 0x18FFF.
      s.MainFlashEnd = s.MainFlashStart + bytes - 1 - (s.MainFlashStart & 0x700);
    } else {
      s.MainFlashStart = SmallChipStart(s.FlashSizeKB);
      s.MainFlashEnd = 0xFFFF;
    }
  } else if (f <= kFamilyF6Last) {
    if (s.FlashSizeKB < 64) {
      // Parts of 64 KB or more keep the main start their rule set and only get an end.
      s.MainFlashStart = 0x10000u - bytes;
      s.MainFlashEnd = 0xFFFF;
    } else {
      s.MainFlashEnd = s.MainFlashStart + bytes - 1;
    }
  } else if (f == kFamilyFr2) {
    // Example: MSP430FR2111 is 4 KB with offset 1, so 0x10000 - 0x1000 + 0x100 = 0xF100.
    s.MainFlashStart =
        0x10000u - bytes + ((s.ChipFlags & kChipFlagMainOffset) != 0 ? s.MainStartOffset * 256u : 0u);
    s.MainFlashEnd = 0xFFFF;
  } else if (f == kFamilyFr5 || f == kFamilyDrv91) {
    // The start stays as the phase-1 rule set it.
    s.MainFlashEnd = 0xFFFF;
  } else if (name.starts_with("MSP430FR60")) {
    s.InfoSegCount = 0;
    s.MainFlashStart = 0x4000;
    s.MainFlashEnd = 0x4000u + bytes - 1;
  } else {
    // Runs after section B has built the information range. InfoOptionAvailable, read between the
    // phases, still saw the phase-1 count.
    s.InfoSegCount = 4;
    if (s.FlashSizeKB < 60) {
      s.MainFlashStart = 0x10000u - bytes;
      s.MainFlashEnd = 0xFFFF;
    } else {
      // Example: 63 KB spans 0x4400 to 0x4400 + 0xFC00 - 1 = 0x13FFF.
      s.MainFlashStart = 0x4400;
      s.MainFlashEnd = 0x4400u + bytes - 1;
    }
  }

  // D. Capability bits: four information segments or a newer family, and SBW.
  constexpr uint8_t kBoth = kFamilyFourInfoOrNewer | kFamilySbw;
  if (f <= kFamilyF1Last) {
    s.FamilyFlags &= static_cast<uint8_t>(~kBoth);
  } else if (f == kFamilyF2) {
    s.FamilyFlags |= kFamilyFourInfoOrNewer;
    const uint8_t v = s.ChipVariant;
    // G2 variants (128 and up) and AFE2 variants (offset by 64) always pass this test.
    const bool sbw = v <= 5 || (v >= 10 && v <= 15) || v >= 64;
    if (sbw)
      s.FamilyFlags |= kFamilySbw;
    else
      s.FamilyFlags &= static_cast<uint8_t>(~kFamilySbw);
  } else if (f == kFamilyI2) {
    s.FamilyFlags |= kBoth;
  } else if (f >= kFamilyF4 && f <= kFamilyF4Last) {
    // The four-segment bit is only ever added here, never cleared.
    if (s.InfoSegCount == 4) s.FamilyFlags |= kFamilyFourInfoOrNewer;
    if (s.ChipVariant >= 128)
      s.FamilyFlags |= kFamilySbw;
    else
      s.FamilyFlags &= static_cast<uint8_t>(~kFamilySbw);
  } else if ((f >= kFamilyF5 && f <= kFamilyFr2) || f >= kFamilyFr5) {
    s.FamilyFlags |= kBoth;
  }
}

}  // namespace quorlin
