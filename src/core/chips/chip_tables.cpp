/*
 * Holds the chip catalogue as constant tables. Each kSeries entry pairs a dialog label and a byte
 * code with a list of chip names, and kPublishedMaps gives the memory layout of a few parts.
 * Lookups go by position (series index, then index in its list) through FindChip and
 * IsChipPosition, by name prefix through FindPublishedChipMap, and by spelling through
 * ClosestChipNames. All tables have static storage, so the spans and string_views handed out stay
 * valid for the whole program.
 */
#include "chips/chip_tables.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quorlin {
namespace {

using Names = std::string_view;

// Each list's order is the chip index that FindChip returns and IsChipPosition bounds. Inserting a
// name mid-list shifts every later name's position in that series.
constexpr Names kDrv91[] = {"DRV91670xx", "DRV91680xx", "DRV91690xx"};
// MSPM0G3107xx appears twice in this list: FindChip returns the first of its two indexes, and
// ClosestChipNames offers it once.
constexpr Names kMspm0[] = {"MSPM0C1103xx", "MSPM0C1104xx", "MSPM0G3105xx", "MSPM0G3106xx", "MSPM0G3107xx",
                            "MSPM0G1105xx", "MSPM0G1106xx", "MSPM0G1107xx", "MSPM0G1505xx", "MSPM0G1506xx",
                            "MSPM0G1507xx", "MSPM0G3107xx", "MSPM0G3505xx", "MSPM0G3506xx", "MSPM0G3507xx",
                            "MSPM0L1104xx", "MSPM0L1105xx", "MSPM0L1106xx", "MSPM0L1303xx", "MSPM0L1304xx",
                            "MSPM0L1305xx", "MSPM0L1306xx", "MSPM0L1343xx", "MSPM0L1344xx", "MSPM0L1345xx",
                            "MSPM0L1346xx"};
constexpr Names kF1[] = {"MSP430F1101x", "MSP430F1111x", "MSP430F112x", "MSP430F1132", "MSP430F122x",
                         "MSP430F123",   "MSP430F133x",  "MSP430F135x", "MSP430F147x", "MSP430F148x",
                         "MSP430F149x",  "MSP430F155",   "MSP430F156",  "MSP430F157",  "MSP430F167",
                         "MSP430F168",   "MSP430F169",   "MSP430F1610", "MSP430F1611", "MSP430F1612"};
constexpr Names kF2[] = {"MSP430F200x", "MSP430F201x", "MSP430F2101", "MSP430F211x", "MSP430F212x",
                         "MSP430F213x", "MSP430F223x", "MSP430F225x", "MSP430F227x", "MSP430F233x",
                         "MSP430F235x", "MSP430F237x", "MSP430F247x", "MSP430F248x", "MSP430F249x",
                         "MSP430F2410", "MSP430F2416", "MSP430F2417", "MSP430F2418", "MSP430F2419",
                         "MSP430F2616", "MSP430F2617", "MSP430F2618", "MSP430F2619"};
constexpr Names kAfe2[] = {"MSP430AFE22x", "MSP430AFE23x", "MSP430AFE25x"};
// The x letters in names such as MSP430G21x1xx are literal text. FindChip compares whole names
// exactly, case included, so only that spelling finds them.
constexpr Names kG2[] = {"MSP430G21x1xx", "MSP430G21x2xx", "MSP430G21x3xx", "MSP430G22x0xx", "MSP430G22x1xx",
                         "MSP430G22x2xx", "MSP430G22x3xx", "MSP430G23x2xx", "MSP430G23x3xx", "MSP430G24x4xx",
                         "MSP430G24x2xx", "MSP430G24x3xx", "MSP430G25x3xx", "MSP430G2444xx", "MSP430G2544xx",
                         "MSP430G2744xx", "MSP430G2755xx", "MSP430G2855xx", "MSP430G2955xx"};
constexpr Names kI2[] = {"MSP430I2020", "MSP430I2021", "MSP430I2030",
                         "MSP430I2031", "MSP430I2040", "MSP430I2041"};
constexpr Names kF4[] = {
    "MSP430F412",  "MSP430F413",  "MSP430F415",  "MSP430F417x", "MSP430F4132", "MSP430F4152", "MSP430F423x",
    "MSP430F425x", "MSP430F426x", "MSP430F427x", "MSP430F435x", "MSP430F436x", "MSP430F437x", "MSP430F438x",
    "MSP430F439x", "MSP430F447x", "MSP430F448x", "MSP430F449x", "MSP430F477x", "MSP430F478x", "MSP430F479x"};
constexpr Names kF461[] = {"MSP430F4616x", "MSP430F4617x", "MSP430F4618x", "MSP430F4619x"};
constexpr Names kF471[] = {"MSP430F47126", "MSP430F47127", "MSP430F47163", "MSP430F47166", "MSP430F47167",
                           "MSP430F47173", "MSP430F47176", "MSP430F47177", "MSP430F47183", "MSP430F47186",
                           "MSP430F47187", "MSP430F47193", "MSP430F47196", "MSP430F47197"};
constexpr Names kFe4[] = {"MSP430FE423x", "MSP430FE424x", "MSP430FE425x", "MSP430FE427x", "MSP430FG4250"};
constexpr Names kFg4[] = {"MSP430FG4260", "MSP430FG4270", "MSP430FG437",  "MSP430FG438",
                          "MSP430FG439",  "MSP430FG4616", "MSP430FG4617", "MSP430FG4618",
                          "MSP430FG4619", "MSP430FG477",  "MSP430FG478",  "MSP430FG479"};
constexpr Names kFw4[] = {"MSP430FW423", "MSP430FW425", "MSP430FW427"};
constexpr Names kF51[] = {"MSP430F5131", "MSP430F5132", "MSP430F5151", "MSP430F5152",
                          "MSP430F5171", "MSP430F5172", "MSP430BT5190"};
constexpr Names kF52[] = {"MSP430F5212", "MSP430F5213", "MSP430F5214", "MSP430F5217",
                          "MSP430F5218", "MSP430F5219", "MSP430F5222", "MSP430F5223",
                          "MSP430F5224", "MSP430F5227", "MSP430F5228", "MSP430F5229"};
// This list also holds MSP430F5438, MSP430F5540 and MSP430F5641. FindChip finds MSP430F5438 here,
// at series 15, index 13, while MSP430F5438x is a separate name in series 16.
constexpr Names kF53[] = {"MSP430F5304", "MSP430F5308", "MSP430F5309", "MSP430F5310", "MSP430F5324",
                          "MSP430F5325", "MSP430F5326", "MSP430F5327", "MSP430F5328", "MSP430F5329",
                          "MSP430F5333", "MSP430F5335", "MSP430F5336", "MSP430F5438", "MSP430F5540",
                          "MSP430F5641", "MSP430F5342", "MSP430F5358", "MSP430F5359"};
constexpr Names kF54[] = {"MSP430F5418x", "MSP430F5419x", "MSP430F5435x",
                          "MSP430F5436x", "MSP430F5437x", "MSP430F5438x"};
constexpr Names kF55[] = {"MSP430F5500", "MSP430F5501", "MSP430F5502", "MSP430F5503", "MSP430F5504",
                          "MSP430F5505", "MSP430F5506", "MSP430F5507", "MSP430F5508", "MSP430F5509",
                          "MSP430F5510", "MSP430F5513", "MSP430F5514", "MSP430F5515", "MSP430F5517",
                          "MSP430F5519", "MSP430F5521", "MSP430F5522", "MSP430F5524", "MSP430F5525",
                          "MSP430F5526", "MSP430F5527", "MSP430F5528", "MSP430F5529"};
constexpr Names kF56[] = {"MSP430F5630", "MSP430F5631", "MSP430F5632", "MSP430F5633",
                          "MSP430F5634", "MSP430F5635", "MSP430F5636", "MSP430F5637",
                          "MSP430F5638", "MSP430F5658", "MSP430F5659"};
constexpr Names kF64[] = {"MSP430F6433", "MSP430F6435", "MSP430F6436",
                          "MSP430F6438", "MSP430F6458", "MSP430F6459"};
constexpr Names kF66[] = {"MSP430F6630", "MSP430F6631", "MSP430F6632", "MSP430F6633",
                          "MSP430F6634", "MSP430F6635", "MSP430F6636", "MSP430F6637",
                          "MSP430F6638", "MSP430F6658", "MSP430F6659"};
constexpr Names kF67[] = {"MSP430F6720",   "MSP430F6721",   "MSP430F6723",   "MSP430F6724",   "MSP430F6725",
                          "MSP430F6726",   "MSP430F6730",   "MSP430F6731",   "MSP430F6733",   "MSP430F6734",
                          "MSP430F6735",   "MSP430F6736",   "MSP430F67x51A", "MSP430F67x5xA", "MSP430F67x6xA",
                          "MSP430F67x7xA", "MSP430F67x8xA", "MSP430F67x9xA"};
constexpr Names kFr2[] = {"MSP430FR2032", "MSP430FR2033", "MSP430FR2110", "MSP430FR2111",
                          "MSP430FR2310", "MSP430FR2311", "MSP430FR2433", "MSP430FR4131",
                          "MSP430FR4132", "MSP430FR4133", "MSP430FR2512", "MSP430FR2522",
                          "MSP430FR2532", "MSP430FR2533", "MSP430FR2632", "MSP430FR2633"};
constexpr Names kFr57[] = {"MSP430FR5720",   "MSP430FR5721", "MSP430FR5722", "MSP430FR5723", "MSP430FR5724",
                           "MSP430FR5725",   "MSP430FR5726", "MSP430FR5727", "MSP430FR5728", "MSP430FR5729",
                           "MSP430FR5730",   "MSP430FR5731", "MSP430FR5732", "MSP430FR5733", "MSP430FR5734",
                           "MSP430FR5735",   "MSP430FR5736", "MSP430FR5737", "MSP430FR5738", "MSP430FR5739",
                           "MSP430FR5739-EP"};
constexpr Names kFr58[] = {"MSP430FR5847", "MSP430FR58471", "MSP430FR5848", "MSP430FR5849",  "MSP430FR5857",
                           "MSP430FR5858", "MSP430FR5859",  "MSP430FR5867", "MSP430FR58671", "MSP430FR5868",
                           "MSP430FR5887", "MSP430FR5888",  "MSP430FR5889", "MSP430FR58891"};
constexpr Names kFr59[] = {"MSP430FR5947",  "MSP430FR59471", "MSP430FR5948", "MSP430FR5949", "MSP430FR5957",
                           "MSP430FR5958",  "MSP430FR5967",  "MSP430FR5959", "MSP430FR5968", "MSP430FR5969",
                           "MSP430FR59691", "MSP430FR5987",  "MSP430FR5988", "MSP430FR5989", "MSP430FR59891"};
constexpr Names kFr6[] = {"MSP430FR6820",  "MSP430FR6870",  "MSP430FR6872",  "MSP430FR68221", "MSP430FR68721",
                          "MSP430FR6877",  "MSP430FR6897",  "MSP430FR68971", "MSP430FR6887",  "MSP430FR6888",
                          "MSP430FR6889",  "MSP430FR6920",  "MSP430FR6970",  "MSP430FR6972",  "MSP430FR69221",
                          "MSP430FR69721", "MSP430FR6927",  "MSP430FR6928",  "MSP430FR6977",  "MSP430FR6979",
                          "MSP430FR69791", "MSP430FR6987",  "MSP430FR6988",  "MSP430FR6989",  "MSP430FR69891",
                          "MSP430FR6047",  "MSP430FR60471", "MSP430FR6045",  "MSP430FR6037",  "MSP430FR60371",
                          "MSP430FR6035",  "MSP430FR6007",  "MSP430FR605"};
// Every CC430 name here also has an entry of its own in kPublishedMaps, in the same order. This
// series shares its byte code with MSP430F51xxx, as several other series share theirs, so a code
// alone does not pick one series.
constexpr Names kCc430[] = {"CC430F5133", "CC430F5135", "CC430F5137", "CC430F6125",
                            "CC430F6126", "CC430F6127", "CC430F6135", "CC430F6137",
                            "CC430F5123", "CC430F5125", "CC430F5143", "CC430F5147",
                            "CC430F5145", "CC430F6143", "CC430F6145", "CC430F6147"};

// The label of position 10 ends with a blank, as the dialog has always shown it.
constexpr std::array<ChipSeries, kChipSeriesCount> kSeries{{
    {"DRV91xxxxx", 0xFA, kDrv91},  {"MSPM0xxxx", 0xE0, kMspm0},    {"MSP430F1xxxx", 0x00, kF1},
    {"MSP430F2xxxx", 0x10, kF2},   {"MSP430AFE2xxx", 0x10, kAfe2}, {"MSP430G2xxxx", 0x10, kG2},
    {"MSP430Ixxxx", 0x20, kI2},    {"MSP430F4xxxx", 0x30, kF4},    {"MSP430F461xx", 0x50, kF461},
    {"MSP430F471xx", 0x60, kF471}, {"MSP430FE4xxx ", 0x40, kFe4},  {"MSP430FG4xxx", 0x40, kFg4},
    {"MSP430FW4xxx", 0x40, kFw4},  {"MSP430F51xxx", 0x80, kF51},   {"MSP430F52xxx", 0x83, kF52},
    {"MSP430F53xxx", 0x85, kF53},  {"MSP430F54xxx", 0x87, kF54},   {"MSP430F55xxx", 0x89, kF55},
    {"MSP430F56xxx", 0x8A, kF56},  {"MSP430F64xxx", 0x90, kF64},   {"MSP430F66xxx", 0x93, kF66},
    {"MSP430F67xxx", 0x93, kF67},  {"MSP430FR2x/4x", 0xA0, kFr2},  {"MSP430FR57xx", 0xB0, kFr57},
    {"MSP430FR58xx", 0xB3, kFr58}, {"MSP430FR59xx", 0xB5, kFr59},  {"MSP430FR6xxx", 0xC0, kFr6},
    {"CC430Fxxxx", 0x80, kCc430},
}};

// Main flash ends at 0xFFFF below 64 KB; information memory is four segments
// at 0x1800 on the F5-based parts and absent on the smallest FR2 parts.
constexpr PublishedChipMap kPublishedMaps[] = {
    // CC430F513x / F612x / F613x and CC430F512x / F514x / F614x data sheets.
    {"CC430F5133", 8, 0xE000, 4},
    {"CC430F5135", 16, 0xC000, 4},
    {"CC430F5137", 32, 0x8000, 4},
    {"CC430F6125", 16, 0xC000, 4},
    {"CC430F6126", 32, 0x8000, 4},
    {"CC430F6127", 32, 0x8000, 4},
    {"CC430F6135", 16, 0xC000, 4},
    {"CC430F6137", 32, 0x8000, 4},
    {"CC430F5123", 8, 0xE000, 4},
    {"CC430F5125", 16, 0xC000, 4},
    {"CC430F5143", 8, 0xE000, 4},
    {"CC430F5147", 32, 0x8000, 4},
    {"CC430F5145", 16, 0xC000, 4},
    {"CC430F6143", 8, 0xE000, 4},
    {"CC430F6145", 16, 0xC000, 4},
    {"CC430F6147", 32, 0x8000, 4},
    // The F5438A-based Bluetooth part: 256 KB from 0x5C00 to 0x45BFF.
    {"MSP430BT5190", 256, 0x5C00, 4},
    // 2 KB program FRAM from 0xF800, no information FRAM, as on the FR2110.
    {"MSP430FR2310", 2, 0xF800, 0},
};

}  // namespace

// Worked example of an entry: 256 KB from 0x5C00 ends at 0x5C00 + 0x40000 - 1 = 0x45BFF. 8 KB from
// 0xE000 ends at 0xFFFF.
std::span<const PublishedChipMap> PublishedChipMaps() {
  return kPublishedMaps;
}

const PublishedChipMap* FindPublishedChipMap(std::string_view name) {
  // The first entry whose name starts the query wins, case-sensitive, so CC430F5137 followed by
  // any suffix finds CC430F5137's entry. A query shorter than an entry name never matches it.
  for (const PublishedChipMap& map : kPublishedMaps)
    if (name.starts_with(map.Name)) return &map;
  // Null for a name that no entry begins, an empty name included.
  return nullptr;
}

// Series come in dialog order, and a series' index here is the first half of a ChipPosition.
std::span<const ChipSeries> ChipSeriesTable() {
  return kSeries;
}

// Scans series in kSeries order, then chips in list order, and returns the first exact match.
std::optional<ChipPosition> FindChip(std::string_view name) {
  for (size_t s = 0; s < kSeries.size(); ++s)
    for (size_t c = 0; c < kSeries[s].Chips.size(); ++c)
      if (kSeries[s].Chips[c] == name) return ChipPosition{static_cast<int>(s), static_cast<int>(c)};
  // Nullopt for a name that differs in case or carries an extra suffix; ClosestChipNames can then
  // suggest spellings.
  return std::nullopt;
}

namespace {

// Letters to insert, delete or change to turn one name into the other, case ignored.
size_t EditDistance(std::string_view a, std::string_view b) {
  // Letters pass through unsigned char so that bytes above 127 never reach tolower as negative
  // values.
  const auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  };
  // Only one row of the distance table is kept: row[j] holds the distance from the first i letters
  // of a to the first j letters of b.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // diagonal keeps the previous row's value at j - 1, which the write to row[j - 1] has already
    // replaced.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // The three choices are deletion (above + 1), insertion (row[j - 1] + 1), or keeping or
      // changing a letter on the diagonal. For example, msp430f149 against MSP430F149x matches
      // every letter case-blind and needs one insertion, so the distance is 1.
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  // An empty a gives b.size(); an empty b leaves row[0] = a.size().
  return row[b.size()];
}

}  // namespace

std::vector<std::string_view> ClosestChipNames(std::string_view name, size_t count) {
  std::vector<std::pair<size_t, std::string_view>> ranked;
  // Every listed name is ranked once; a name listed twice keeps its first occurrence.
  for (const ChipSeries& series : kSeries)
    for (std::string_view chip : series.Chips)
      if (std::none_of(ranked.begin(), ranked.end(), [chip](const auto& r) { return r.second == chip; }))
        ranked.emplace_back(EditDistance(name, chip), chip);
  // A count larger than the catalogue returns every name, and a count of 0 returns none.
  const size_t kept = std::min(count, ranked.size());
  // Pairs compare by distance, then by name, so equal distances come out in ascending byte order
  // of the names. Only the kept front part is sorted.
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<long>(kept), ranked.end());
  std::vector<std::string_view> names;
  for (size_t i = 0; i < kept; ++i) names.push_back(ranked[i].second);
  return names;
}

bool IsChipPosition(int series, int chip) {
  // series is checked before it indexes kSeries, and && stops at the first false test, so any int
  // pair may be passed. For example, (1, 26) is false because MSPM0's list holds 26 names, indexes
  // 0 to 25.
  return series >= 0 && series < kChipSeriesCount && chip >= 0 &&
         static_cast<size_t>(chip) < kSeries[static_cast<size_t>(series)].Chips.size();
}

}  // namespace quorlin
