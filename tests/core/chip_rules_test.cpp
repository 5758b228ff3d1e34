/*
 * Tests the memory map and family values that selecting a chip writes into AppState, checked from
 * start-up and after other chips. These cover flash size, the main, information and BSL ranges,
 * variant, family flags and the MSPM0 fields. StartAfter resets state and the panel and optionally
 * picks a chip first, so one context can test a choice as if it followed any earlier chip. The
 * last tests walk the whole chip table through SelectChip, check that short typed names are
 * accepted, and check range rules that every row must keep.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "chips/chip_tables.h"
#include "chips/family_rules.h"
#include "image/checksums.h"
#include "image/images.h"
#include "ops/chip_selection.h"
#include "test_context.h"

namespace quorlin {
namespace {

using testing::TestContext;

// Takes the chip as the operator does, from whatever state the context is in.
void Select(Context& ctx, const std::string& name) {
  std::string error;
  ASSERT_TRUE(SelectChipByName(ctx, name, error)) << error;
}

// Back to the start-up parameters, then the chip before (if any) taken.
void StartAfter(Context& ctx, const std::string& before) {
  // Assigning a default AppState drops every field a previous chip set. Only state and the panel
  // are reset here, not the controls.
  ctx.state = AppState{};
  ctx.panel.Clear();
  if (!before.empty()) Select(ctx, before);
}

// One row of expected state after a choice. End addresses are inclusive: 0x1000 to 0x10FF is 256
// bytes, which is InfoSegs 2 at 128 bytes each.
struct Expected {
  const char* Name;
  int Variant;
  int SizeKB;
  uint32_t MainStart, MainEnd;
  uint32_t InfoStart, InfoEnd;
  int InfoSegs;
  uint32_t BslStart, BslEnd;
  int FamilyFlags;
};

void ExpectChip(const AppState& s, const Expected& e) {
  SCOPED_TRACE(e.Name);
  EXPECT_EQ(s.ChipName, e.Name);
  EXPECT_EQ(s.ChipVariant, e.Variant);
  EXPECT_EQ(s.FlashSizeKB, e.SizeKB);
  EXPECT_EQ(s.MainFlashStart, e.MainStart);
  EXPECT_EQ(s.MainFlashEnd, e.MainEnd);
  EXPECT_EQ(s.InfoFlashStart, e.InfoStart);
  EXPECT_EQ(s.InfoFlashEnd, e.InfoEnd);
  EXPECT_EQ(s.InfoSegCount, e.InfoSegs);
  EXPECT_EQ(s.BslFlashStart, e.BslStart);
  EXPECT_EQ(s.BslFlashEnd, e.BslEnd);
  EXPECT_EQ(s.FamilyFlags, e.FamilyFlags);
}

// Each chip taken right after start-up.
TEST(ChipRules, ResultTableFromStartup) {
  // Rows with InfoSegs 0 still carry an information range. FR2111 gives 0x1800 to 0x17FF, an end
  // below the start. The M0 rows place NONMAIN at 0x41C00000 in 128-byte segments, so 0x200 bytes
  // is 4 segments.
  const Expected rows[] = {
      {"MSP430F149x", 10, 60, 0x1100, 0xFFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x00},
      {"MSP430F1101x", 0, 1, 0xFC00, 0xFFFF, 0x1080, 0x10FF, 1, 0x0C00, 0x0FFF, 0x00},
      {"MSP430F2619", 23, 120, 0x1100, 0x1EFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x11},
      {"MSP430G2755xx", 148, 32, 0x8000, 0xFFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x50},
      {"MSP430I2020", 0, 16, 0xC000, 0xFFFF, 0x1000, 0x13FF, 1, 0x0C00, 0x0FFF, 0x50},
      {"MSP430F4619x", 3, 120, 0x1100, 0x1EFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x01},
      {"MSP430F47197", 13, 120, 0x2100, 0x1FFFF, 0x1000, 0x11FF, 4, 0x0C00, 0x0FFF, 0x11},
      {"MSP430FE424x", 1, 12, 0xD000, 0xFFFF, 0x1000, 0x10FF, 2, 0x0C00, 0x0FFF, 0x00},
      {"MSP430F5438x", 5, 256, 0x5C00, 0x45BFF, 0x1800, 0x19FF, 4, 0x1000, 0x17FF, 0x51},
      {"MSP430F5529", 23, 128, 0x4400, 0x243FF, 0x1800, 0x19FF, 4, 0x1000, 0x17FF, 0x51},
      {"MSP430FR2111", 3, 4, 0xF100, 0xFFFF, 0x1800, 0x17FF, 0, 0x1000, 0x17FF, 0x51},
      {"MSP430FR2512", 18, 8, 0xE300, 0xFFFF, 0x1800, 0x18FF, 2, 0x1000, 0x17FF, 0x51},
      {"MSP430FR5729", 9, 16, 0xC200, 0xFFFF, 0x1800, 0x18FF, 2, 0x1000, 0x17FF, 0x51},
      {"MSP430FR5969", 9, 63, 0x4400, 0x13FFF, 0x1800, 0x19FF, 4, 0x1000, 0x17FF, 0x51},
      {"MSP430FR6047", 128, 256, 0x4000, 0x43FFF, 0x1800, 0x19FF, 0, 0x1000, 0x17FF, 0x51},
      {"DRV91670xx", 0, 32, 0x8000, 0xFFFF, 0x1000, 0x10FF, 0, 0x1800, 0x1BFF, 0x50},
      {"MSPM0G3507xx", 14, 128, 0x0, 0x1FFFF, 0x41C00000, 0x41C001FF, 4, 0x0C00, 0x0FFF, 0x00},
      {"MSPM0C1104xx", 1, 16, 0x0, 0x3FFF, 0x41C00000, 0x41C000FF, 2, 0x0C00, 0x0FFF, 0x00},
  };
  for (const Expected& row : rows) {
    TestContext t;
    Select(t.ctx, row.Name);
    ExpectChip(t.ctx.state, row);
  }
}

TEST(ChipRules, FamilyDetails) {
  {
    TestContext t;
    Select(t.ctx, "MSP430F5438x");
    EXPECT_EQ(t.ctx.state.M0SubFamily, 0);
    EXPECT_EQ(t.ctx.state.FamilyCode, 0x87);
  }
  {
    TestContext t;
    Select(t.ctx, "MSPM0G3507xx");
    EXPECT_EQ(t.ctx.state.M0SubFamily, 0);
    // EveryChipOfTheTable expects this to equal BlankCrc32Calc of the flash size, here 128 KB. The
    // 16 KB chip selected next gives a different value.
    EXPECT_EQ(t.ctx.state.BlankCrc32, 0xEAB7FC33u);
    EXPECT_EQ(t.ctx.state.IsMSPM0, 1);
    EXPECT_EQ(t.ctx.state.UsesFlashDriver, 1);
    // Reselected in the same context, M0SubFamily goes from 0 to 3, so it is recomputed for each
    // chip rather than kept.
    Select(t.ctx, "MSPM0C1104xx");
    EXPECT_EQ(t.ctx.state.M0SubFamily, 3);
    EXPECT_EQ(t.ctx.state.BlankCrc32, 0x96F4C82Cu);
  }
  for (const char* name : {"MSP430F4616x", "MSP430F4617x", "MSP430F4618x", "MSP430F4619x"}) {
    TestContext t;
    Select(t.ctx, name);
    // All four names set the same erase control word; HistoryWhereTheRulesKeepIt shows another
    // family getting 0xA504 back.
    EXPECT_EQ(t.ctx.state.EraseCtlWord, 0xA50C) << name;
  }
  // M0SubFamily of the L13 parts depends on the size.
  struct M0 {
    const char* Name;
    int Sub, SizeKB;
  };
  for (const M0& m : {M0{"MSPM0L1303xx", 2, 8}, M0{"MSPM0L1306xx", 1, 64}, M0{"MSPM0L1105xx", 1, 32},
                      M0{"MSPM0G1505xx", 0, 32}}) {
    TestContext t;
    Select(t.ctx, m.Name);
    EXPECT_EQ(t.ctx.state.M0SubFamily, m.Sub) << m.Name;
    EXPECT_EQ(t.ctx.state.FlashSizeKB, m.SizeKB) << m.Name;
  }
}

TEST(ChipRules, EdgeCases) {
  struct Case {
    const char* Name;
    int SizeKB;
    uint32_t MainStart;
    int InfoSegs;
    uint32_t InfoStart;
  };
  // Chips whose size or start breaks the pattern of their neighbours. For example, 55 KB starts at
  // 0x2500, and 1 KB chips have a single 128-byte segment at 0x1080 instead of two at 0x1000.
  const Case cases[] = {
      {"MSP430F1612", 55, 0x2500, 2, 0x1000},     {"MSP430F2410", 56, 0x2100, 2, 0x1000},
      {"MSP430F149x", 60, 0x1100, 2, 0x1000},     {"MSP430F2101", 1, 0xFC00, 1, 0x1080},
      {"MSP430F200x", 1, 0xFC00, 1, 0x1080},      {"MSP430F67x51A", 128, 0x4000, 4, 0x1800},
      {"MSP430FR6820", 32, 0x8000, 4, 0x1800},    {"MSP430FR605", 256, 0x4000, 0, 0x1800},
      {"MSP430F5342", 128, 0x4400, 4, 0x1800},    {"MSP430F5540", 128, 0x4400, 4, 0x1800},
      {"MSP430FR5739-EP", 16, 0xC200, 2, 0x1800},
  };
  for (const Case& c : cases) {
    TestContext t;
    Select(t.ctx, c.Name);
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(t.ctx.state.FlashSizeKB, c.SizeKB);
    EXPECT_EQ(t.ctx.state.MainFlashStart, c.MainStart);
    EXPECT_EQ(t.ctx.state.InfoSegCount, c.InfoSegs);
    EXPECT_EQ(t.ctx.state.InfoFlashStart, c.InfoStart);
  }
}

TEST(ChipRules, VariantsAndSbw) {
  const auto variantOf = [](const std::string& name) {
    TestContext t;
    Select(t.ctx, name);
    // Returns the variant and only bit 0x40 of FamilyFlags, the bit this test pairs with SBW. A
    // fresh context is used for every call.
    return std::pair<int, int>(t.ctx.state.ChipVariant, t.ctx.state.FamilyFlags & 0x40);
  };
  EXPECT_EQ(variantOf("MSP430F4132"), (std::pair<int, int>(128, 0x40)));
  EXPECT_EQ(variantOf("MSP430F4152"), (std::pair<int, int>(129, 0x40)));
  EXPECT_EQ(variantOf("MSP430F415"), (std::pair<int, int>(2, 0)));
  EXPECT_EQ(variantOf("MSP430FW423").first, 160);
  EXPECT_EQ(variantOf("MSP430FW427").first, 162);
  EXPECT_EQ(variantOf("MSP430FG4260").first, 80);
  EXPECT_EQ(variantOf("MSP430FG479").first, 91);
  EXPECT_EQ(variantOf("MSP430FG4250").first, 84);
  EXPECT_EQ(variantOf("MSP430AFE25x"), (std::pair<int, int>(66, 0x40)));
  EXPECT_EQ(variantOf("MSP430G2444xx").first, 144);
  EXPECT_EQ(variantOf("MSP430G25x3xx").first, 128);
  EXPECT_EQ(variantOf("MSP430F2619"), (std::pair<int, int>(23, 0)));
  EXPECT_EQ(variantOf("MSP430F233x"), (std::pair<int, int>(9, 0)));
  EXPECT_EQ(variantOf("MSP430F225x"), (std::pair<int, int>(7, 0)));
  EXPECT_EQ(variantOf("MSP430F247x"), (std::pair<int, int>(12, 0x40)));
  EXPECT_EQ(variantOf("MSP430FR2633").first, 64);
  EXPECT_EQ(variantOf("MSP430FR2522").first, 19);
  EXPECT_EQ(variantOf("MSPM0G3107xx").first, 4);  // the first of the two equal names
}

// The FR6820 has no information segments after phase 1 but four after phase 2:
// the information option is offered as unavailable.
TEST(ChipRules, InfoOptionReadBetweenPhases) {
  TestContext t;
  Select(t.ctx, "MSP430FR6820");
  EXPECT_FALSE(t.ctx.controls.ChkBoxEnInfoEP.Enabled);
  EXPECT_EQ(t.ctx.state.InfoSegCount, 4);
  EXPECT_EQ(t.ctx.state.InfoFlashEnd, 0x19FFu);
  Select(t.ctx, "MSP430FR6877");
  EXPECT_TRUE(t.ctx.controls.ChkBoxEnInfoEP.Enabled);
}

// Chips that no family rule sizes get the maker's memory map, whatever was
// chosen before them.
TEST(ChipRules, PublishedMapsDoNotDependOnHistory) {
  struct Case {
    const char* Name;
    int SizeKB;
    uint32_t MainStart, MainEnd;
    int InfoSegs;
    uint32_t InfoEnd;
  };
  const Case cases[] = {
      {"CC430F5133", 8, 0xE000, 0xFFFF, 4, 0x19FF},      {"CC430F5135", 16, 0xC000, 0xFFFF, 4, 0x19FF},
      {"CC430F5137", 32, 0x8000, 0xFFFF, 4, 0x19FF},     {"CC430F6125", 16, 0xC000, 0xFFFF, 4, 0x19FF},
      {"CC430F6126", 32, 0x8000, 0xFFFF, 4, 0x19FF},     {"CC430F6127", 32, 0x8000, 0xFFFF, 4, 0x19FF},
      {"CC430F6135", 16, 0xC000, 0xFFFF, 4, 0x19FF},     {"CC430F6137", 32, 0x8000, 0xFFFF, 4, 0x19FF},
      {"CC430F5123", 8, 0xE000, 0xFFFF, 4, 0x19FF},      {"CC430F5125", 16, 0xC000, 0xFFFF, 4, 0x19FF},
      {"CC430F5143", 8, 0xE000, 0xFFFF, 4, 0x19FF},      {"CC430F5147", 32, 0x8000, 0xFFFF, 4, 0x19FF},
      {"CC430F5145", 16, 0xC000, 0xFFFF, 4, 0x19FF},     {"CC430F6143", 8, 0xE000, 0xFFFF, 4, 0x19FF},
      {"CC430F6145", 16, 0xC000, 0xFFFF, 4, 0x19FF},     {"CC430F6147", 32, 0x8000, 0xFFFF, 4, 0x19FF},
      {"MSP430BT5190", 256, 0x5C00, 0x45BFF, 4, 0x19FF}, {"MSP430FR2310", 2, 0xF800, 0xFFFF, 0, 0x17FF},
      {"MSP430FR5720", 4, 0xF000, 0xFFFF, 2, 0x18FF},    {"MSP430FR5731", 4, 0xF000, 0xFFFF, 2, 0x18FF},
      {"MSP430FR5722", 8, 0xE000, 0xFFFF, 2, 0x18FF},    {"MSP430FR5735", 8, 0xE000, 0xFFFF, 2, 0x18FF},
  };
  // One context serves all 110 runs (5 earlier choices × 22 chips). StartAfter clears state each
  // time, so only the named earlier chip can influence a result.
  TestContext t;
  for (const char* before : {"", "MSP430F5438x", "MSP430FR2111", "MSP430I2020", "MSPM0G3507xx"}) {
    for (const Case& c : cases) {
      StartAfter(t.ctx, before);
      Select(t.ctx, c.Name);
      SCOPED_TRACE(std::string(c.Name) + " after " + before);
      const AppState& s = t.ctx.state;
      EXPECT_EQ(s.FlashSizeKB, c.SizeKB);
      EXPECT_EQ(s.MainFlashStart, c.MainStart);
      EXPECT_EQ(s.MainFlashEnd, c.MainEnd);
      EXPECT_EQ(s.InfoSegCount, c.InfoSegs);
      EXPECT_EQ(s.InfoFlashEnd, c.InfoEnd);
      // 128 bytes per segment, so 4 segments give 512 and the 0 segments of FR2310 give 0.
      EXPECT_EQ(s.InfoFlashSize, c.InfoSegs * 128);
      EXPECT_EQ(s.BslFlashStart, 0x1000);
      EXPECT_EQ(s.FamilyFlags, 0x51);
    }
  }
  // Every published map belongs to a chip of the table.
  for (const PublishedChipMap& map : PublishedChipMaps()) EXPECT_TRUE(FindChip(map.Name)) << map.Name;
}

TEST(ChipRules, HistoryWhereTheRulesKeepIt) {
  TestContext t;
  // An MSPM0 keeps the BSL range and InfoFlashSize of the chip before it.
  Select(t.ctx, "MSP430F5529");
  Select(t.ctx, "MSPM0G3507xx");
  EXPECT_EQ(t.ctx.state.BslFlashStart, 0x1000);
  EXPECT_EQ(t.ctx.state.BslFlashEnd, 0x17FF);
  // 512 is the four 128-byte segments of the F5529 chosen just before.
  EXPECT_EQ(t.ctx.state.InfoFlashSize, 512);
  // The F461x erase bit does not follow the operator to another family.
  Select(t.ctx, "MSP430F4618x");
  EXPECT_EQ(t.ctx.state.EraseCtlWord, 0xA50C);
  Select(t.ctx, "MSP430F149x");
  EXPECT_EQ(t.ctx.state.EraseCtlWord, 0xA504);
  // The FR2 start offset is the chip's own: gone with the next chip.
  Select(t.ctx, "MSP430FR2111");
  EXPECT_EQ(t.ctx.state.MainStartOffset, 1);
  Select(t.ctx, "MSP430FR4131");
  // FR4131 also expects ChipFlags bit 0x10 clear and a start of 0xF000, so the FR2111 offset is
  // not carried over to it.
  EXPECT_EQ(t.ctx.state.MainStartOffset, 0);
  EXPECT_EQ(t.ctx.state.ChipFlags & 0x10, 0);
  EXPECT_EQ(t.ctx.state.MainFlashStart, 0xF000u);
}

// Pair and character positions past the end of a typed name read as zero.
TEST(ChipRules, ShortTypedNamesStayInBounds) {
  TestContext t;
  for (int series = 0; series < kChipSeriesCount; ++series) {
    // Each typed name is paired with position 0 of every series, including names shorter than any
    // rule reads, such as "" and "M". The selection must succeed and keep the typed text as the
    // name.
    for (const char* typed : {"", "M", "MSP430FR5", "MSP430F5", "MSP430FR60", "MSPM0"}) {
      StartAfter(t.ctx, "");
      std::string error;
      ASSERT_TRUE(SelectChip(t.ctx, ChipChoice{series, 0, typed}, error));
      EXPECT_EQ(t.ctx.state.ChipName, typed);
    }
  }
}

// Whole-table invariants that a wrong rule or a mistyped table row breaks.
TEST(ChipRules, EveryChipOfTheTable) {
  TestContext t;
  std::set<std::string> labels;
  int chips = 0;
  // One context is reused for every chip and earlier choice; StartAfter supplies the isolation.
  for (int series = 0; series < kChipSeriesCount; ++series) {
    const ChipSeries& entry = ChipSeriesTable()[series];
    labels.insert(std::string(entry.Label));
    for (size_t chip = 0; chip < entry.Chips.size(); ++chip) {
      ++chips;
      const std::string name(entry.Chips[chip]);
      // From start-up and after a chip that leaves every field far from its own.
      for (const char* before : {"", "MSP430F5659", "MSPM0L1346xx", "MSP430FR2111"}) {
        StartAfter(t.ctx, before);
        std::string error;
        ASSERT_TRUE(SelectChip(t.ctx, ChipChoice{series, static_cast<int>(chip), name}, error));
        const AppState& s = t.ctx.state;
        SCOPED_TRACE(name + " after " + before);
        ASSERT_GT(s.FlashSizeKB, 0);
        // MSPM0 rows map main flash from 0, so 128 KB gives 0 to 0x1FFFF. They skip the checks
        // below through continue.
        if (IsMspm0Family(entry.FamilyCode)) {
          EXPECT_EQ(s.MainFlashStart, 0u);
          EXPECT_EQ(s.MainFlashEnd, s.FlashSizeKB * 1024u - 1);
          EXPECT_EQ(s.BlankCrc32, BlankCrc32Calc(s.FlashSizeKB));
          EXPECT_EQ(s.InfoFlashEnd - s.InfoFlashStart + 1, s.InfoSegCount * 128u);
          continue;
        }
        // The main map lies inside MainImage and is as long as the flash,
        // less the gap below 0x10000 that the large F2/F4 parts skip.
        EXPECT_LT(s.MainFlashStart, s.MainFlashEnd);
        EXPECT_LT(s.MainFlashEnd, kMainImageSize);
        EXPECT_GE(s.MainFlashStart, 0x1100u);
        // For F2619, 0x1100 to 0x1EFFF is 0x1DF00 bytes, 256 short of 120 KB and within the 0x700
        // slack of the next check.
        EXPECT_LE(s.MainFlashEnd - s.MainFlashStart + 1, s.FlashSizeKB * 1024u);
        EXPECT_GE(s.MainFlashEnd - s.MainFlashStart + 1 + 0x700, s.FlashSizeKB * 1024u);
        // Information and BSL maps lie in the 64 KB space, below main flash.
        if (s.FamilyCode == 0x20) {
          EXPECT_EQ(s.InfoFlashSize, 1024);  // one segment of 1 KB
        } else if (s.InfoSegCount != 0) {
          EXPECT_EQ(s.InfoFlashEnd - s.InfoFlashStart + 1, s.InfoSegCount * 128u);
          EXPECT_EQ(s.InfoFlashSize, s.InfoSegCount * 128u);
          EXPECT_LT(s.InfoFlashEnd, s.MainFlashStart);
        }
        EXPECT_LT(s.BslFlashEnd, 0x10000u);
        EXPECT_LT(s.BslFlashStart, s.BslFlashEnd);
        // Bit 0x01 must be set for family codes 0x80 and above except 0xFA, and below 0x80 exactly
        // when the flash exceeds 64 KB. So F2619 (120 KB, flags 0x11) has it and F149x (60 KB,
        // flags 0x00) does not.
        EXPECT_EQ((s.FamilyFlags & 0x01) != 0,
                  s.FamilyCode >= 0x80 ? s.FamilyCode != 0xFA : s.FlashSizeKB > 64);
      }
    }
  }
  // The table holds 28 series labels and 389 chips. Labels are compared as stored, including the
  // trailing space of "MSP430FE4xxx ".
  EXPECT_EQ(labels.size(), 28u);
  EXPECT_TRUE(labels.count("MSP430FE4xxx "));
  EXPECT_EQ(chips, 389);
}

}  // namespace
}  // namespace quorlin
