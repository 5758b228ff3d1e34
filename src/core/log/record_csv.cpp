/*
 * Turns production records into CSV text: one header line of column names, then one line per
 * record, each ended by CR LF.
 */
#include "log/record_csv.h"

namespace quorlin {
namespace {

std::string CsvField(const std::string& text) {
  // Fields with no comma, quote, CR or LF are written bare.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // Quotes inside a field are doubled, so a"b becomes "a""b".
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  // Commas go only between fields, so five fields give four commas.
  for (size_t k = 0; k < fields.size(); ++k) line += (k == 0 ? "" : ",") + CsvField(fields[k]);
  return line + "\r\n";
}

}  // namespace

const std::vector<std::string>& RecordColumns() {
  // A function-local static, built on the first call and shared after that; its order must match
  // RecordFields.
  static const std::vector<std::string> columns = {"Time",       "Station",   "Channel",      "Port",
                                                   "Programmer", "ChipName",  "ObjFileName",  "FileCrc32",
                                                   "Project",    "Operation", "SerialNumber", "ResultCode",
                                                   "ResultText", "Outcome",   "DurationMs"};
  return columns;
}

std::vector<std::string> RecordFields(const ChipRecord& row) {
  // Numbers become decimal text; every other field goes as stored, and CsvLine quotes it when
  // needed.
  return {row.Time,        row.Station,      std::to_string(row.Channel),
          row.Port,        row.Programmer,   row.ChipName,
          row.ObjFileName, row.FileCrc32,    row.Project,
          row.Operation,   row.SerialNumber, std::to_string(row.ResultCode),
          row.ResultText,  row.Outcome,      std::to_string(row.DurationMs)};
}

std::string RecordsCsv(const std::vector<ChipRecord>& rows) {
  // The header comes first even when there are no rows, so an empty list still gives one line.
  std::string text = CsvLine(RecordColumns());
  for (const ChipRecord& row : rows) text += CsvLine(RecordFields(row));
  return text;
}

}  // namespace quorlin
