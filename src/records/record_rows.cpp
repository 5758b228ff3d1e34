/*
 * Reads and writes chip_records rows through prepared Qt SQL queries with positional bindings.
 * InsertRow stores a row with its writer's host, pid, process key and attempt. EndRow later finds
 * that row by the same four values and stores the result. SelectRows and CountByChannel read rows
 * back as lists and per-channel tallies. MarkInterrupted turns 'running' rows left by processes
 * that no longer exist into 'interrupted'.
 */
#include "record_rows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <utility>

namespace quorlin::records {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// InsertRow binds values and RowOf reads them in exactly this order. A column added here needs a
// value at the same position in both, plus another placeholder in the insert.
constexpr const char* kRowColumns =
    "Time, Station, Channel, Port, Programmer, ChipName, ObjFileName, FileCrc32, Project, Operation, "
    "SerialNumber, ResultCode, ResultText, Outcome, DurationMs";

ChipRecord RowOf(const QSqlQuery& query) {
  ChipRecord row;
  int k = 0;
  // Each call reads the next column and advances k, so the assignments below must follow
  // kRowColumns in order.
  const auto text = [&] { return query.value(k++).toString().toStdString(); };
  row.Time = text();
  row.Station = text();
  // The integer reads advance the same k, keeping later columns aligned.
  row.Channel = query.value(k++).toInt();
  row.Port = text();
  row.Programmer = text();
  row.ChipName = text();
  row.ObjFileName = text();
  row.FileCrc32 = text();
  row.Project = text();
  row.Operation = text();
  row.SerialNumber = text();
  row.ResultCode = query.value(k++).toInt();
  row.ResultText = text();
  row.Outcome = text();
  row.DurationMs = query.value(k++).toLongLong();
  return row;
}

}  // namespace

bool InsertRow(QSqlDatabase& db, const ChipRecord& row, const ProcessIdentity& writer, AttemptId attempt,
               std::string& error) {
  QSqlQuery query(db);
  // The fifteen row columns plus Host, Pid, ProcessKey and Attempt make the nineteen placeholders.
  query.prepare(QStringLiteral("INSERT INTO chip_records (%1, Host, Pid, ProcessKey, Attempt) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(kRowColumns));
  // Values are bound in list order to the placeholders. DurationMs and attempt are widened to
  // qlonglong.
  for (const QVariant& value :
       {QVariant(Q(row.Time)), QVariant(Q(row.Station)), QVariant(row.Channel), QVariant(Q(row.Port)),
        QVariant(Q(row.Programmer)), QVariant(Q(row.ChipName)), QVariant(Q(row.ObjFileName)),
        QVariant(Q(row.FileCrc32)), QVariant(Q(row.Project)), QVariant(Q(row.Operation)),
        QVariant(Q(row.SerialNumber)), QVariant(row.ResultCode), QVariant(Q(row.ResultText)),
        QVariant(Q(row.Outcome)), QVariant(static_cast<qlonglong>(row.DurationMs)), QVariant(Q(writer.Host)),
        QVariant(writer.Pid), QVariant(Q(writer.Key)), QVariant(static_cast<qlonglong>(attempt))})
    query.addBindValue(value);
  return Exec(query, error);
}

bool EndRow(QSqlDatabase& db, const ProcessIdentity& writer, AttemptId attempt, int resultCode,
            const std::string& resultText, const std::string& outcome, long long durationMs,
            std::string& error) {
  QSqlQuery query(db);
  query.prepare(
      "UPDATE chip_records SET ResultCode = ?, ResultText = ?, Outcome = ?, DurationMs = ? "
      "WHERE Host = ? AND Pid = ? AND ProcessKey = ? AND Attempt = ?");
  for (const QVariant& value : {QVariant(resultCode), QVariant(Q(resultText)), QVariant(Q(outcome)),
                                QVariant(durationMs), QVariant(Q(writer.Host)), QVariant(writer.Pid),
                                QVariant(Q(writer.Key)), QVariant(static_cast<qlonglong>(attempt))})
    query.addBindValue(value);
  if (!Exec(query, error)) return false;
  // An update that matched no row is reported as an error instead of passing silently. So is -1,
  // which Qt returns when the driver cannot tell the count.
  if (query.numRowsAffected() > 0) return true;
  error = "the started row is not in the database";
  return false;
}

std::optional<std::vector<ChipRecord>> SelectRows(QSqlDatabase& db, const std::string& sinceUtc,
                                                  std::optional<size_t> last, std::string& error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  // An empty sinceUtc reads every row. Otherwise only rows with Time at or after it are read.
  const QString where = sinceUtc.empty() ? QString() : QStringLiteral(" WHERE Time >= ?");
  // With last set, the newest rows are taken by descending Time, with Id breaking ties, and
  // reversed below so callers get them oldest first. For example, last = 3 over rows 1 to 5 yields
  // 3, 4, 5, and last = 0 yields none.
  const QString order = last ? QStringLiteral(" ORDER BY Time DESC, Id DESC LIMIT %1").arg(*last)
                             : QStringLiteral(" ORDER BY Time, Id");
  query.prepare(QStringLiteral("SELECT %1 FROM chip_records").arg(kRowColumns) + where + order);
  // Bound only when the WHERE clause was added, keeping one value per placeholder.
  if (!sinceUtc.empty()) query.addBindValue(Q(sinceUtc));
  if (!Exec(query, error)) return std::nullopt;
  std::vector<ChipRecord> rows;
  while (query.next()) rows.push_back(RowOf(query));
  if (last) std::reverse(rows.begin(), rows.end());
  return rows;
}

std::optional<std::vector<ChannelCounts>> CountByChannel(QSqlDatabase& db, const std::string& station,
                                                         const std::string& sinceUtc, std::string& error) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  // The first sum counts 'good' rows. The second counts 'failed' and 'interrupted' rows together,
  // so 'running' rows and any other outcome fall in neither.
  query.prepare(
      "SELECT Channel, SUM(CASE WHEN Outcome = 'good' THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN Outcome IN ('failed', 'interrupted') THEN 1 ELSE 0 END) FROM chip_records "
      "WHERE Station = ? AND Time >= ? GROUP BY Channel ORDER BY Channel");
  query.addBindValue(Q(station));
  query.addBindValue(Q(sinceUtc));
  if (!Exec(query, error)) return std::nullopt;
  std::vector<ChannelCounts> counts;
  while (query.next())
    counts.push_back({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()});
  return counts;
}

bool MarkInterrupted(QSqlDatabase& db, const std::string& host, std::string& error) {
  // Only this host's rows are checked, because ProcessKeyOf reads this machine's /proc.
  QSqlQuery find(db);
  find.prepare("SELECT DISTINCT Pid, ProcessKey FROM chip_records WHERE Outcome = 'running' AND Host = ?");
  find.addBindValue(Q(host));
  if (!Exec(find, error)) return false;
  std::vector<std::pair<long long, QString>> gone;
  while (find.next()) {
    const long long pid = find.value(0).toLongLong();
    const QString key = find.value(1).toString();
    // A process counts as gone when its pid now yields a different key, or none. A reused pid has
    // a new start time, and a reboot a new boot id. This process's own rows match and stay
    // running.
    if (Q(ProcessKeyOf(pid)) != key) gone.emplace_back(pid, key);
  }
  // Each gone process is marked by pid and key together, so a live process that reused the pid
  // keeps its running rows.
  for (const auto& [pid, key] : gone) {
    QSqlQuery mark(db);
    mark.prepare(
        "UPDATE chip_records SET Outcome = 'interrupted' "
        "WHERE Outcome = 'running' AND Host = ? AND Pid = ? AND ProcessKey = ?");
    mark.addBindValue(Q(host));
    mark.addBindValue(pid);
    mark.addBindValue(key);
    // A failing update stops the loop, and the rows marked before it stay marked.
    if (!Exec(mark, error)) return false;
  }
  return true;
}

}  // namespace quorlin::records
