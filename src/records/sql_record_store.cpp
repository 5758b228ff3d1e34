/*
 * SqlRecordStore stamps each row with the UTC time and this station, then hands it to a
 * RecordWriter whose thread does the writing. Started queues a "running" row under a fresh attempt
 * id and keeps its steady-clock start in startedAt_. Ended finds that start, computes the
 * duration, erases the entry and queues the completion, so an attempt is ended at most once from
 * this store. Reads, series calls and reservations each open a Connection of their own on the
 * calling thread for that one call. Close flushes, stops the writer and returns the count of lost
 * writes.
 */
#include "sql_record_store.h"

#include <QDateTime>
#include <atomic>

#include "record_rows.h"
#include "serial_series_sql.h"

namespace quorlin {

using records::Connection;

namespace {

// Rows are ended by process and attempt: ids are unique across every store
// this process opens, so a store opened again never reuses an older one's.
std::atomic<AttemptId> nextAttempt{1};

}  // namespace

SqlRecordStore::SqlRecordStore(records::StoreLocation location, std::string station,
                               records::ProcessIdentity process)
    : location_(location), station_(std::move(station)), writer_(std::move(location), std::move(process)) {}

ChipRecord SqlRecordStore::Stamped(const ChipRecord& row) const {
  ChipRecord stamped = row;
  // UTC with milliseconds, taken when the row is handed over, not when it is written.
  stamped.Time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
  stamped.Station = station_;
  return stamped;
}

AttemptId SqlRecordStore::Started(const ChipRecord& row) {
  ChipRecord stamped = Stamped(row);
  stamped.Outcome = "running";
  // The counter is shared by every store in the process; the post-increment gives each call a
  // distinct id.
  const AttemptId id = nextAttempt++;
  {
    std::lock_guard lock(mutex_);
    // A steady clock, so a wall-clock change does not bend the duration.
    startedAt_[id] = std::chrono::steady_clock::now();
  }
  // endFollows lets the writer drop this row's End if the row itself is lost.
  writer_.Insert(stamped, id, true);
  return id;
}

void SqlRecordStore::Ended(AttemptId id, int resultCode, const std::string& resultText,
                           const std::string& outcome) {
  long long durationMs = 0;
  {
    std::lock_guard lock(mutex_);
    const auto started = startedAt_.find(id);
    // An unknown id or a second End is ignored silently.
    if (started == startedAt_.end()) return;  // not started here, or ended already
    durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                       started->second)
                     .count();
    startedAt_.erase(started);
  }
  writer_.End(id, resultCode, resultText, outcome, durationMs);
}

void SqlRecordStore::Add(const ChipRecord& row) {
  // A one-shot row takes an id but no startedAt_ entry, and no End is expected for it.
  writer_.Insert(Stamped(row), nextAttempt++, false);
}

bool SqlRecordStore::Connect(Connection& connection, std::string& error) const {
  // Cleared so callers such as FindSeries can read an empty error as "not found" rather than as a
  // stale failure.
  error.clear();
  return connection.Open(location_, error);
}

std::optional<SerialReservation> SqlRecordStore::Reserve(const std::string& series, uint32_t count,
                                                         std::string& error) {
  Connection connection;
  if (!Connect(connection, error)) return std::nullopt;
  QSqlDatabase db = connection.Database();
  return records::ReserveNumbers(db, location_.Kind, series, count, error);
}

std::optional<std::vector<ChipRecord>> SqlRecordStore::Rows(const std::string& sinceUtc, std::string& error) {
  Connection connection;
  if (!Connect(connection, error)) return std::nullopt;
  QSqlDatabase db = connection.Database();
  return records::SelectRows(db, sinceUtc, std::nullopt, error);
}

std::optional<std::vector<ChipRecord>> SqlRecordStore::LastRows(size_t count, std::string& error) {
  Connection connection;
  if (!Connect(connection, error)) return std::nullopt;
  QSqlDatabase db = connection.Database();
  return records::SelectRows(db, {}, count, error);
}

std::optional<std::vector<SqlRecordStore::SlotCounts>> SqlRecordStore::CountsSince(
    const std::string& sinceUtc, std::string& error) {
  Connection connection;
  if (!Connect(connection, error)) return std::nullopt;
  QSqlDatabase db = connection.Database();
  const auto counts = records::CountByChannel(db, station_, sinceUtc, error);
  if (!counts) return std::nullopt;
  std::vector<SlotCounts> perChannel;
  for (const records::ChannelCounts& c : *counts) perChannel.push_back({c.Channel, c.Good, c.Failed});
  return perChannel;
}

std::optional<SerialSeries> SqlRecordStore::FindSeries(const std::string& name, std::string& error) {
  Connection connection;
  if (!Connect(connection, error)) return std::nullopt;
  QSqlDatabase db = connection.Database();
  return records::SelectSeries(db, name, error);
}

bool SqlRecordStore::CreateSeries(const SerialSeries& series, std::string& error) {
  // Validated before connecting, so a bad series never reaches the database.
  if (error = records::SeriesProblem(series); !error.empty()) return false;
  Connection connection;
  if (!Connect(connection, error)) return false;
  QSqlDatabase db = connection.Database();
  return records::InsertSeries(db, series, error);
}

bool SqlRecordStore::Flush(int timeoutMs) {
  return writer_.Flush(timeoutMs);
}

uint64_t SqlRecordStore::Close(int timeoutMs, bool& flushed) {
  flushed = writer_.Flush(timeoutMs);
  // Stop counts any rows still queued after a timed-out flush as lost, so Lost includes them.
  writer_.Stop();
  return writer_.Lost();
}

}  // namespace quorlin
