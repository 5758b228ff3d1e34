#pragma once
// A record store in memory: rows as the core hands them over, and one series
// whose numbers are reserved as a database would, or refused on demand.

#include <optional>
#include <string>
#include <vector>

#include "seams/record_store.h"

namespace quorlin {

class FakeRecordStore : public RecordStore {
 public:
  AttemptId Started(const ChipRecord& row) override {
    rows.push_back(row);
    return rows.size();
  }
  void Ended(AttemptId id, int resultCode, const std::string& resultText,
             const std::string& outcome) override {
    if (id == 0 || id > rows.size()) {
      unknownEnds++;
      return;
    }
    ChipRecord& row = rows[id - 1];
    row.ResultCode = resultCode;
    row.ResultText = resultText;
    row.Outcome = outcome;
  }
  void Add(const ChipRecord& row) override { rows.push_back(row); }
  std::optional<SerialReservation> Reserve(const std::string& name, uint32_t count,
                                           std::string& error) override {
    reserved.push_back(count);
    if (!refusal.empty() || name != series.Name) {
      error = refusal.empty() ? "no such series" : refusal;
      return std::nullopt;
    }
    const SerialReservation numbers{series.Next, series.Step, series.Length};
    series.Next += uint64_t{count} * series.Step;
    return numbers;
  }
  std::optional<SerialSeries> FindSeries(const std::string& name, std::string& error) override {
    if (!refusal.empty()) error = refusal;
    if (!refusal.empty() || name != series.Name) return std::nullopt;
    return series;
  }

  std::vector<ChipRecord> RowsOf(const std::string& operation) const {
    std::vector<ChipRecord> out;
    for (const ChipRecord& row : rows)
      if (row.Operation == operation) out.push_back(row);
    return out;
  }

  std::vector<ChipRecord> rows;
  std::vector<uint32_t> reserved;  // the count of every Reserve call
  int unknownEnds = 0;
  std::string refusal;  // non-empty: Reserve and FindSeries fail with this text
  SerialSeries series{"LINE-A", 0x5000, 3, 4};
};

}  // namespace quorlin
