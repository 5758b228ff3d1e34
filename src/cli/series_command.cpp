// quorlin-cli series: create and show the serial number series of a records database.

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli_support.h"
#include "commands.h"
#include "ops/production_records.h"
#include "record_store_option.h"
#include "serial_series_sql.h"

namespace quorlin::cli {
namespace {

// Holds the options of both series subcommands. Step and Length keep these defaults when --step or
// --length is not given.
struct SeriesRequest {
  std::string Location;
  std::string Name;
  std::string Start;
  std::string Step = "1";
  int Length = 4;
  bool Json = false;
};

// Decimal, or hex after 0x.
bool ParseNumber(const std::string& text, uint64_t& value) {
  // A lowercase or uppercase 0x prefix switches the conversion to base 16.
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  bool ok = false;
  value = QString::fromStdString(hex ? text.substr(2) : text).toULongLong(&ok, hex ? 16 : 10);
  // The ok flag rejects empty digits such as "0x" alone. The extra tests refuse empty text and any
  // '+', '-' or space, so " 5" and "-1" both fail.
  return ok && !text.empty() && text.find_first_of("+- ") == std::string::npos;
}

int RunCreate(const SeriesRequest& request) {
  // The parsed --start and --step then overwrite Next and Step, so only Name and Length come
  // straight from the request.
  SerialSeries series{request.Name, 0, 1, request.Length};
  if (!ParseNumber(request.Start, series.Next)) return Fail("--start needs a number: " + request.Start);
  if (!ParseNumber(request.Step, series.Step)) return Fail("--step needs a number: " + request.Step);
  int exitCode = kExitOk;
  const auto store = OpenStoreForCommand(request.Location, false, exitCode);
  // On failure the store is null and exitCode already holds the code to return.
  if (!store) return exitCode;
  std::string error;
  if (store->CreateSeries(series, error)) return kExitOk;
  Fail(error);
  return kExitFailure;
}

int RunShow(const SeriesRequest& request) {
  int exitCode = kExitOk;
  const auto store = OpenStoreForCommand(request.Location, true, exitCode);
  if (!store) return exitCode;
  std::string error;
  const std::optional<SerialSeries> series = store->FindSeries(request.Name, error);
  if (!series) {
    // No series and an empty error means the name is not in the store, so a not-found message is
    // built in its place.
    Fail(error.empty() ? records::NoSuchSeries(request.Name) : error);
    return kExitFailure;
  }
  // Next and Step are formatted for the series' byte length, the same way for text and JSON
  // output.
  const std::string next = SerialNumberText(series->Next, series->Length);
  const std::string step = SerialNumberText(series->Step, series->Length);
  if (request.Json) {
    PrintJson(QJsonObject{{"Name", QString::fromStdString(series->Name)},
                          {"Next", QString::fromStdString(next)},
                          {"Step", QString::fromStdString(step)},
                          {"Length", series->Length}});
  } else {
    std::printf("Name    %s\nNext    %s\nStep    %s\nLength  %d\n", series->Name.c_str(), next.c_str(),
                step.c_str(), series->Length);
  }
  return kExitOk;
}

}  // namespace

void AddSeriesCommand(CLI::App& app, int& exitCode) {
  CLI::App* command = app.add_subcommand("series", "The serial number series kept in a records database");
  // Exactly one of create or show must follow series.
  command->require_subcommand(1);
  // Both subcommands share this one request, and the callbacks hold it, so it outlives this
  // function.
  auto request = std::make_shared<SeriesRequest>();
  CLI::App* create =
      command->add_subcommand("create", "Create a series; exit 1 when one of that name exists");
  AddRecordsOption(*create, request->Location)->required();
  create->add_option("--name", request->Name, "The series' name")->required();
  create->add_option("--start", request->Start, "The first number (decimal, or hex after 0x)")
      ->type_name("N")
      ->required();
  create->add_option("--step", request->Step, "What each number adds (default 1)")->type_name("S");
  create->add_option("--length", request->Length, "Bytes of a number: 4 or 8 (default 4)")
      ->check(CLI::IsMember({4, 8}));
  // exitCode is captured by reference, so it must outlive the parse of app.
  create->callback([request, &exitCode] { exitCode = RunCreate(*request); });
  CLI::App* show = command->add_subcommand("show", "Name, Next, Step and Length of a series");
  AddRecordsOption(*show, request->Location)->required();
  show->add_option("--name", request->Name, "The series' name")->required();
  show->add_flag("--json", request->Json, "Print the series as JSON");
  show->callback([request, &exitCode] { exitCode = RunShow(*request); });
}

}  // namespace quorlin::cli
