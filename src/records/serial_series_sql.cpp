/*
 * Serial series are stored as decimal text, so 8-byte numbers pass unchanged through both SQLite
 * TEXT and PostgreSQL NUMERIC, and they are read back through a CAST to text. ReserveNumbers
 * rejects a zero count and then branches by dialect. On SQLite it takes the write lock, reads the
 * series, checks the block in C++ with NextAfter and stores the new Next before committing. On
 * PostgreSQL a single conditional UPDATE ... RETURNING both checks and advances, and a follow-up
 * read only explains why no row changed. SeriesProblem validates a series before InsertSeries,
 * which relies on ON CONFLICT to report a name that is taken.
 */
#include "serial_series_sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <limits>

namespace quorlin::records {
namespace {

uint64_t LargestOf(int length) {
  // Any length other than 4 gets the 8-byte limit.
  return length == 4 ? std::numeric_limits<uint32_t>::max() : std::numeric_limits<uint64_t>::max();
}

QString Decimal(uint64_t value) {
  return QString::number(static_cast<qulonglong>(value));
}

uint64_t FromDecimal(const QVariant& value) {
  // Unparsable text gives 0.
  return value.toString().toULongLong();
}

std::string Exhausted(const std::string& name) {
  return "the serial number series " + name + " has not that many numbers left";
}

// The first number of count and the series' next one after them, or nothing
// when they would pass the largest number of the length. The next number
// must fit too, so a series never stores a number it cannot give.
std::optional<uint64_t> NextAfter(const SerialSeries& series, uint32_t count) {
  const uint64_t largest = LargestOf(series.Length);
  if (series.Next > largest || series.Step == 0) return std::nullopt;
  const uint64_t room = std::numeric_limits<uint64_t>::max() - series.Next;
  // Rejects a block whose next number would overflow uint64 before any multiplication is done.
  if (room / series.Step < count) return std::nullopt;
  // count is at least 1 here, since ReserveNumbers refuses zero, so count - 1 does not wrap.
  // Example: Next 10, Step 3, count 4 reserves 10, 13, 16 and 19, and stores 22.
  const uint64_t last = series.Next + series.Step * (count - 1);
  if (last > largest) return std::nullopt;
  // Only the last given number is held to the length's largest; a stored Next beyond it makes the
  // next call fail the first check.
  return series.Next + series.Step * count;
}

std::optional<SerialReservation> ReserveSqlite(QSqlDatabase& db, const std::string& name, uint32_t count,
                                               std::string& error) {
  QSqlQuery query(db);
  // The write lock first: a second station waits here rather than reading the same Next.
  if (!Exec(query, error, "BEGIN IMMEDIATE")) return std::nullopt;
  // Every refusal rolls the transaction back and replaces error with the reason.
  const auto give_up = [&](std::string why) {
    QSqlQuery(db).exec("ROLLBACK");
    error = std::move(why);
    return std::nullopt;
  };
  const std::optional<SerialSeries> series = SelectSeries(db, name, error);
  // SelectSeries leaves error empty when the name is simply absent.
  if (!series) return give_up(error.empty() ? NoSuchSeries(name) : error);
  const std::optional<uint64_t> next = NextAfter(*series, count);
  if (!next) return give_up(Exhausted(name));
  query.prepare("UPDATE serial_series SET Next = ? WHERE Name = ?");
  query.addBindValue(Decimal(*next));
  query.addBindValue(QString::fromStdString(name));
  // A failed UPDATE or COMMIT is rolled back, and the driver's text becomes the error.
  if (!query.exec() || !query.exec("COMMIT")) return give_up(ErrorText(query.lastError()));
  // The block starts at the Next read under the lock.
  return SerialReservation{series->Next, series->Step, series->Length};
}

std::optional<SerialReservation> ReservePostgres(QSqlDatabase& db, const std::string& name, uint32_t count,
                                                 std::string& error) {
  QSqlQuery query(db);
  // The WHERE clause repeats NextAfter's checks on the server: positive step, last number within
  // the length's largest, next number within the 8-byte maximum. RETURNING subtracts back to the
  // first number, so Next 100, Step 2, count 5 stores 110 and returns 100.
  query.prepare(
      QStringLiteral("UPDATE serial_series SET Next = Next + Step * %1 WHERE Name = ? AND Step > 0 AND "
                     "Next + Step * (%1 - 1) <= CASE Length WHEN 4 THEN %2 ELSE %3 END AND "
                     "Next + Step * %1 <= %3 RETURNING (Next - Step * %1)::text, Step::text, Length")
          .arg(count)
          .arg(Decimal(LargestOf(4)), Decimal(LargestOf(8))));
  query.addBindValue(QString::fromStdString(name));
  if (!Exec(query, error)) return std::nullopt;
  if (query.next())
    return SerialReservation{FromDecimal(query.value(0)), FromDecimal(query.value(1)),
                             query.value(2).toInt()};
  // Nothing taken: tell an unknown series from a spent one.
  const std::optional<SerialSeries> series = SelectSeries(db, name, error);
  // A read error is kept; otherwise a present series means too few numbers were left.
  if (error.empty()) error = series ? Exhausted(name) : NoSuchSeries(name);
  return std::nullopt;
}

}  // namespace

std::string NoSuchSeries(const std::string& name) {
  return "no serial number series named " + name;
}

std::string SeriesProblem(const SerialSeries& series) {
  if (series.Name.empty()) return "a series needs a name";
  if (series.Length != 4 && series.Length != 8) return "a series' length is 4 or 8 bytes";
  if (series.Step == 0) return "a series' step is at least 1";
  // Checked after the length, so LargestOf sees a valid length.
  if (series.Next > LargestOf(series.Length)) return "the first number does not fit the series' length";
  return {};
}

bool InsertSeries(QSqlDatabase& db, const SerialSeries& series, std::string& error) {
  QSqlQuery query(db);
  query.prepare(
      "INSERT INTO serial_series (Name, Next, Step, Length) VALUES (?, ?, ?, ?) ON CONFLICT (Name) DO "
      "NOTHING");
  query.addBindValue(QString::fromStdString(series.Name));
  query.addBindValue(Decimal(series.Next));
  query.addBindValue(Decimal(series.Step));
  query.addBindValue(series.Length);
  if (!Exec(query, error)) return false;
  // Zero rows affected means ON CONFLICT skipped an existing name.
  if (query.numRowsAffected() > 0) return true;
  error = "the serial number series " + series.Name + " exists";
  return false;
}

std::optional<SerialSeries> SelectSeries(QSqlDatabase& db, const std::string& name, std::string& error) {
  QSqlQuery query(db);
  // CAST gives decimal text from either column type.
  query.prepare("SELECT CAST(Next AS TEXT), CAST(Step AS TEXT), Length FROM serial_series WHERE Name = ?");
  query.addBindValue(QString::fromStdString(name));
  if (!Exec(query, error)) return std::nullopt;
  if (!query.next()) return std::nullopt;
  return SerialSeries{name, FromDecimal(query.value(0)), FromDecimal(query.value(1)), query.value(2).toInt()};
}

std::optional<SerialReservation> ReserveNumbers(QSqlDatabase& db, StoreKind kind, const std::string& name,
                                                uint32_t count, std::string& error) {
  // Refused here so neither dialect computes count - 1 on zero.
  if (count == 0) {
    error = "no serial numbers asked for";
    return std::nullopt;
  }
  return kind == StoreKind::Sqlite ? ReserveSqlite(db, name, count, error)
                                   : ReservePostgres(db, name, count, error);
}

}  // namespace quorlin::records
