// quorlin-cli chips: the chip table.
// quorlin-cli chip NAME | --series S --index I [--name TEXT] [--after NAME]...:
// the chip parameters after the operator took that chip in the chip dialog.

#include <CLI/CLI.hpp>
#include <QJsonArray>
#include <charconv>

#include "chip_json.h"
#include "chips/chip_tables.h"
#include "cli_support.h"
#include "commands.h"
#include "ops/chip_selection.h"

namespace quorlin::cli {
namespace {

// Printed by Fail for any mix of arguments that fits neither form, and shown as the command's help
// footer.
constexpr const char* kChipUsage =
    "usage: quorlin-cli chip NAME [--after NAME]... | quorlin-cli chip --series S --index I [--name TEXT] "
    "[--after NAME]...";

// Filled by CLI11 while it parses the chip command; RunChip reads it only after parsing is done.
struct ChipRequest {
  std::vector<std::string> Names;  // NAME, or nothing with --series and --index
  // Chip names to take in order before the chosen chip; each one goes through SelectChipByName.
  std::vector<std::string> After;
  // Series and Index stay text so that ParseIndex can reject them with a message naming the bad
  // value; Typed is allowed only in the --series form.
  std::optional<std::string> Series;
  std::optional<std::string> Index;
  std::optional<std::string> Typed;
};

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Accepts only a string that is a decimal int from end to end: "3" gives 3, while "3x", "" and "
// 3" give nullopt. A leading minus is read, so "-1" gives -1 and is left for the caller's range
// check.
std::optional<int> ParseIndex(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Writes the series table as a JSON array, one object per series holding its Label, FamilyCode and
// chip names in table order, and exits 0.
int RunChips() {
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

// Turns either argument form into a ChipChoice, then replays the --after chips and that choice on
// a fresh headless context. The printed fields are therefore what the chip dialog leaves after
// that sequence of choices.
int RunChip(const ChipRequest& request) {
  const std::vector<std::string>& args = request.Names;
  const std::vector<std::string>& after = request.After;
  const std::optional<std::string>& series = request.Series;
  const std::optional<std::string>& index = request.Index;
  const std::optional<std::string>& typed = request.Typed;
  std::string error;
  Headless headless;
  Context& ctx = *headless.ctx;
  ChipChoice choice;
  if (series || index) {
    // Either option alone, or a NAME given beside them, is a usage error; for example "chip
    // --series 1" fails with kChipUsage.
    if (!series || !index || !args.empty()) return Fail(kChipUsage);
    const std::optional<int> s = ParseIndex(*series);
    const std::optional<int> i = ParseIndex(*index);
    if (!s) return Fail("--series needs a whole number, not \"" + *series + "\"");
    if (!i) return Fail("--index needs a whole number, not \"" + *index + "\"");
    // The series must be checked before ChipSeriesTable is indexed with it; valid places run from
    // 0 to kChipSeriesCount - 1.
    if (*s < 0 || *s >= kChipSeriesCount)
      return Fail("No chip series " + *series + " (0 to " + std::to_string(kChipSeriesCount - 1) + ")");
    const std::span<const std::string_view> chips = ChipSeriesTable()[static_cast<size_t>(*s)].Chips;
    // chips[*i] is read only after IsChipPosition has accepted the pair; the error message gives
    // the series' range as 0 to chips.size() - 1.
    if (!IsChipPosition(*s, *i))
      return Fail("No chip at index " + *index + " of series " + *series + " (0 to " +
                  std::to_string(chips.size() - 1) + ")");
    // Without --name, the typed name is the table's own spelling of the chip at that place.
    choice = ChipChoice{*s, *i, typed ? *typed : std::string(chips[static_cast<size_t>(*i)])};
  } else {
    // --name belongs only to the --series form, and this form needs exactly one NAME.
    if (typed || args.size() != 1) return Fail(kChipUsage);
    const std::optional<ChipPosition> position = FindChip(args[0]);
    // The message ends with whatever ClosestChipsText suggests for the unknown name.
    if (!position) return Fail("Unknown chip name \"" + args[0] + "\"" + ClosestChipsText(args[0]));
    // The name as given on the command line is kept as the typed name.
    choice = ChipChoice{position->Series, position->Chip, args[0]};
  }

  // The --after chips are taken first and in order, so whatever state they leave can carry into
  // the final choice; the first one that fails stops the command with its error.
  for (const std::string& name : after)
    if (!SelectChipByName(ctx, name, error)) return Fail(error);
  if (!SelectChip(ctx, choice, error)) return Fail(error);
  PrintJson(ChipJson(ctx.state));
  return kExitOk;
}

}  // namespace

// Registers "chips", which takes no options.
void AddChipsCommand(CLI::App& app, int& exitCode) {
  CLI::App* command =
      app.add_subcommand("chips", "The chip table: every series with its Label, FamilyCode and Chips");
  command->callback([&exitCode] { exitCode = RunChips(); });
}

void AddChipCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand(
      "chip", "A chip's parameters as the chip dialog sets them, by NAME or by its place in the table");
  // Held by shared_ptr because the option bindings refer into the request after this function
  // returns; the copy captured by the callback keeps it alive.
  auto request = std::make_shared<ChipRequest>();
  command->add_option("NAME", request->Names, "The chip's name as the chip table spells it");
  AddRepeatedOption(*command, "--after", request->After,
                    "Take this chip first (repeatable), as the dialog did");
  command->add_option("--series", request->Series, "The series' place in the table, from 0");
  command->add_option("--index", request->Index, "The chip's place in its series, from 0");
  command->add_option("--name", request->Typed, "With --series and --index: the name typed in the dialog");
  command->footer(kChipUsage);
  command->callback([request, &exitCode] { exitCode = RunChip(*request); });
}

}  // namespace quorlin::cli
