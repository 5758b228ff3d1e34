#pragma once
// The statements on the rows table: one row written, completed, read back.

#include <optional>
#include <string>
#include <vector>

#include "process_identity.h"
#include "record_connection.h"
#include "seams/record_store.h"

namespace quorlin::records {

// One row as the writing process gave it, keyed by its attempt.
bool InsertRow(QSqlDatabase& db, const ChipRecord& row, const ProcessIdentity& writer, AttemptId attempt,
               std::string& error);
// Completes a started row; false when it is not there.
bool EndRow(QSqlDatabase& db, const ProcessIdentity& writer, AttemptId attempt, int resultCode,
            const std::string& resultText, const std::string& outcome, long long durationMs,
            std::string& error);

// Rows from sinceUtc on (empty: all), oldest first; with last, only the last
// that many of them.
std::optional<std::vector<ChipRecord>> SelectRows(QSqlDatabase& db, const std::string& sinceUtc,
                                                  std::optional<size_t> last, std::string& error);

struct ChannelCounts {
  int Channel = 0;
  int Good = 0;
  int Failed = 0;  // failed or interrupted
};
std::optional<std::vector<ChannelCounts>> CountByChannel(QSqlDatabase& db, const std::string& station,
                                                         const std::string& sinceUtc, std::string& error);

// Rows left running by a process of this host that is gone become
// interrupted; rows of live processes and of other hosts stay as they are.
bool MarkInterrupted(QSqlDatabase& db, const std::string& host, std::string& error);

}  // namespace quorlin::records
