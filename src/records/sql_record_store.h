#pragma once
// The record store on Qt SQL: SQLite for a station on its own, PostgreSQL for
// a line of stations sharing one database. Rows go through a writer thread;
// reading, series and reservations open their own connection in the calling
// thread and wait at most the connect timeout.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "process_identity.h"
#include "record_connection.h"
#include "record_writer.h"
#include "seams/record_store.h"

namespace quorlin {

class SqlRecordStore : public RecordStore {
 public:
  SqlRecordStore(records::StoreLocation location, std::string station, records::ProcessIdentity process);

  AttemptId Started(const ChipRecord& row) override;
  void Ended(AttemptId id, int resultCode, const std::string& resultText,
             const std::string& outcome) override;
  void Add(const ChipRecord& row) override;
  std::optional<SerialReservation> Reserve(const std::string& series, uint32_t count,
                                           std::string& error) override;

  // Oldest first; an empty since gives every row.
  std::optional<std::vector<ChipRecord>> Rows(const std::string& sinceUtc, std::string& error);
  std::optional<std::vector<ChipRecord>> LastRows(size_t count, std::string& error);

  // This station's chips by channel from sinceUtc on; Failed counts the
  // interrupted ones too.
  struct SlotCounts {
    int Channel;
    int Good;
    int Failed;
  };
  std::optional<std::vector<SlotCounts>> CountsSince(const std::string& sinceUtc, std::string& error);

  // Nothing, with an empty error, when there is no such series.
  std::optional<SerialSeries> FindSeries(const std::string& name, std::string& error) override;
  // False with a reason that says "exists" when the name is taken.
  bool CreateSeries(const SerialSeries& series, std::string& error);

  // Waits until every queued row is written or given up; false when timeoutMs passed first.
  bool Flush(int timeoutMs);
  // Rows and row ends that could not be written (queue full, database gone).
  uint64_t LostWrites() const { return writer_.Lost(); }
  // The last call: waits up to timeoutMs for the queued rows, then stops the
  // writer. The rows lost, those still queued then included; flushed says
  // whether the queue emptied in time.
  uint64_t Close(int timeoutMs, bool& flushed);

  const std::string& Station() const { return station_; }
  // The file, or database, host and user: never a password or option text.
  std::string Where() const { return records::DescribeLocation(location_); }

 private:
  // A connection for one call from this thread; false with the reason.
  bool Connect(records::Connection& connection, std::string& error) const;
  ChipRecord Stamped(const ChipRecord& row) const;

  const records::StoreLocation location_;
  const std::string station_;
  std::mutex mutex_;
  std::map<AttemptId, std::chrono::steady_clock::time_point> startedAt_;
  records::RecordWriter writer_;
};

}  // namespace quorlin
