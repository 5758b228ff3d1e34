// quorlin-cli chips: the chip table.
// quorlin-cli chip NAME | --series S --index I [--name TEXT] [--after NAME]...:
// the chip parameters after the operator took that chip in the chip dialog.

#include <QJsonArray>
#include <charconv>

#include "chip_json.h"
#include "chips/chip_selection.h"
#include "chips/chip_tables.h"
#include "cli_support.h"
#include "commands.h"

namespace quorlin::cli {
namespace {

constexpr const char* kChipUsage =
    "usage: quorlin-cli chip NAME [--after NAME]... | quorlin-cli chip --series S --index I [--name TEXT] "
    "[--after NAME]...";

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<int> ParseIndex(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

int RunChips(const Arguments& args) {
  if (!args.empty()) return Fail("usage: quorlin-cli chips");
  QJsonArray table;
  for (const ChipSeries& series : ChipSeriesTable()) {
    QJsonArray chips;
    for (std::string_view chip : series.Chips) chips.append(ToQString(chip));
    QJsonObject entry;
    entry["Label"] = ToQString(series.Label);
    entry["FamilyCode"] = series.FamilyCode;
    entry["Chips"] = chips;
    table.append(entry);
  }
  PrintJson(table);
  return kExitOk;
}

int RunChip(const Arguments& arguments) {
  Arguments args = arguments;
  std::string error;
  const std::vector<std::string> after = TakeRepeatedOption(args, "--after", error);
  const std::optional<std::string> series = TakeOption(args, "--series", error);
  const std::optional<std::string> index = TakeOption(args, "--index", error);
  const std::optional<std::string> typed = TakeOption(args, "--name", error);
  if (!error.empty()) return Fail(error);

  ChipChoice choice;
  if (series || index) {
    if (!series || !index || !args.empty()) return Fail(kChipUsage);
    const std::optional<int> s = ParseIndex(*series);
    const std::optional<int> i = ParseIndex(*index);
    if (!s) return Fail("--series needs a whole number, not \"" + *series + "\"");
    if (!i) return Fail("--index needs a whole number, not \"" + *index + "\"");
    if (*s < 0 || *s >= kChipSeriesCount)
      return Fail("No chip series " + *series + " (0 to " + std::to_string(kChipSeriesCount - 1) + ")");
    const std::span<const std::string_view> chips = ChipSeriesTable()[static_cast<size_t>(*s)].Chips;
    if (!IsChipPosition(*s, *i))
      return Fail("No chip at index " + *index + " of series " + *series + " (0 to " +
                  std::to_string(chips.size() - 1) + ")");
    choice = ChipChoice{*s, *i, typed ? *typed : std::string(chips[static_cast<size_t>(*i)])};
  } else {
    if (typed || args.size() != 1 || args[0].starts_with("--")) return Fail(kChipUsage);
    const std::optional<ChipPosition> position = FindChip(args[0]);
    if (!position) return Fail("Unknown chip name \"" + args[0] + "\"");
    choice = ChipChoice{position->Series, position->Chip, args[0]};
  }

  Headless headless;
  Context& ctx = *headless.ctx;
  for (const std::string& name : after)
    if (!SelectChipByName(ctx, name, error)) return Fail(error);
  if (!SelectChip(ctx, choice, error)) return Fail(error);
  PrintJson(ChipJson(ctx.state));
  return kExitOk;
}

}  // namespace quorlin::cli
