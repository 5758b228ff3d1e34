// quorlin-cli records: the production records, oldest first, as a table, JSON or CSV.

#include <CLI/CLI.hpp>
#include <QDateTime>
#include <algorithm>
#include <cstdio>

#include "cli_support.h"
#include "commands.h"
#include "log/record_csv.h"
#include "record_store_option.h"

namespace quorlin::cli {
namespace {

// An empty Since selects every row; Json and Csv exclude each other on the command line, and with
// neither set a table is printed.
struct RecordsRequest {
  std::string Location;
  std::string Since;
  bool Json = false;
  bool Csv = false;
};

// RecordFields and RecordColumns are read with the same index, so they must match in length and
// order; Channel, ResultCode and DurationMs then go in as numbers, replacing any text column of
// the same name.
QJsonObject RowJson(const ChipRecord& row) {
  const std::vector<std::string> fields = RecordFields(row);
  QJsonObject entry;
  for (size_t k = 0; k < fields.size(); ++k)
    entry[QString::fromStdString(RecordColumns()[k])] = QString::fromStdString(fields[k]);
  entry["Channel"] = row.Channel;
  entry["ResultCode"] = row.ResultCode;
  entry["DurationMs"] = static_cast<qint64>(row.DurationMs);
  return entry;
}

// Columns padded to their widest cell.
void PrintTable(const std::vector<ChipRecord>& rows) {
  // The header row goes in first, so each column is at least as wide as its title.
  std::vector<std::vector<std::string>> cells = {RecordColumns()};
  for (const ChipRecord& row : rows) cells.push_back(RecordFields(row));
  std::vector<size_t> widths(RecordColumns().size(), 0);
  for (const auto& line : cells)
    for (size_t k = 0; k < line.size(); ++k) widths[k] = std::max(widths[k], line[k].size());
  for (const auto& line : cells) {
    std::string text;
    for (size_t k = 0; k < line.size(); ++k)
      text += line[k] + (k + 1 < line.size() ? std::string(widths[k] - line[k].size() + 2, ' ') : "");
    std::printf("%s\n", text.c_str());
  }
}

// The since time in the rows' own form (UTC with milliseconds), so the text
// comparison the query makes is a time comparison.
bool NormalSince(const std::string& since, std::string& normal) {
  // The form with milliseconds is tried first, then plain ISO; e.g. "2026-12-13T08:00:00Z" becomes
  // "2026-12-13T08:00:00.000Z", and a time without a zone is read as local before it is converted
  // to UTC.
  QDateTime time = QDateTime::fromString(QString::fromStdString(since), Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(QString::fromStdString(since), Qt::ISODate);
  if (!time.isValid()) return false;
  normal = time.toUTC().toString(Qt::ISODateWithMs).toStdString();
  return true;
}

int RunRecords(const RecordsRequest& request) {
  std::string since;
  // Without --since, since stays empty and is passed to Rows as it is.
  if (!request.Since.empty() && !NormalSince(request.Since, since))
    return Fail("--since needs an ISO 8601 time such as 2026-12-13T08:00:00Z: " + request.Since);
  int exitCode = kExitOk;
  // mustExist is true, so naming a SQLite file that is not there fails instead of creating an
  // empty database.
  const auto store = OpenStoreForCommand(request.Location, true, exitCode);
  if (!store) return exitCode;
  std::string error;
  const auto rows = store->Rows(since, error);
  if (!rows) {
    Fail("cannot read the records in " + store->Where() + ": " + error);
    return kExitFailure;
  }
  if (request.Json) {
    QJsonArray list;
    for (const ChipRecord& row : *rows) list.append(RowJson(row));
    PrintJson(QJsonObject{{"Records", list}});
  } else if (request.Csv) {
    std::fputs(RecordsCsv(*rows).c_str(), stdout);
  } else {
    PrintTable(*rows);
  }
  return kExitOk;
}

}  // namespace

void AddRecordsCommand(CLI::App& app, int& exitCode) {
  CLI::App* command =
      app.add_subcommand("records", "The production records, a row per attempt on a chip, oldest first");
  auto request = std::make_shared<RecordsRequest>();
  AddRecordsOption(*command, request->Location)->required();
  command
      ->add_option("--since", request->Since, "Only rows from this time on (ISO 8601; without a zone: local)")
      ->type_name("TIME");
  CLI::Option* json = command->add_flag("--json", request->Json, "Print {\"Records\": [...]} as JSON");
  CLI::Option* csv = command->add_flag("--csv", request->Csv, "Print CSV with a header line");
  json->excludes(csv);
  command->callback([request, &exitCode] { exitCode = RunRecords(*request); });
}

}  // namespace quorlin::cli
