#include "record_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace quorlin::records {
namespace {

// One migration: the statements that take the schema from the version
// before to this one, in the dialect of each store.
struct Migration {
  std::vector<const char*> Sqlite;
  std::vector<const char*> Postgres;
};

// Columns after DurationMs are the writing process's: the next start on the
// same host tells a gone process's running rows from a live one's by them.
const std::vector<Migration>& Migrations() {
  static const std::vector<Migration> migrations = {
      {{"CREATE TABLE chip_records (Id INTEGER PRIMARY KEY AUTOINCREMENT, Time TEXT NOT NULL, "
        "Station TEXT NOT NULL, Channel INTEGER NOT NULL, Port TEXT NOT NULL, Programmer TEXT NOT NULL, "
        "ChipName TEXT NOT NULL, ObjFileName TEXT NOT NULL, FileCrc32 TEXT NOT NULL, Project TEXT NOT NULL, "
        "Operation TEXT NOT NULL, SerialNumber TEXT NOT NULL, ResultCode INTEGER NOT NULL, "
        "ResultText TEXT NOT NULL, Outcome TEXT NOT NULL, DurationMs INTEGER NOT NULL, "
        "Host TEXT NOT NULL, Pid INTEGER NOT NULL, ProcessKey TEXT NOT NULL, Attempt INTEGER NOT NULL)",
        "CREATE INDEX chip_records_time ON chip_records (Time)",
        "CREATE INDEX chip_records_attempt ON chip_records (Host, Pid, Attempt)",
        "CREATE INDEX chip_records_outcome ON chip_records (Outcome)",
        "CREATE TABLE serial_series (Name TEXT PRIMARY KEY, Next TEXT NOT NULL, Step TEXT NOT NULL, "
        "Length INTEGER NOT NULL)"},
       {"CREATE TABLE chip_records (Id BIGSERIAL PRIMARY KEY, Time TEXT NOT NULL, "
        "Station TEXT NOT NULL, Channel INTEGER NOT NULL, Port TEXT NOT NULL, Programmer TEXT NOT NULL, "
        "ChipName TEXT NOT NULL, ObjFileName TEXT NOT NULL, FileCrc32 TEXT NOT NULL, Project TEXT NOT NULL, "
        "Operation TEXT NOT NULL, SerialNumber TEXT NOT NULL, ResultCode INTEGER NOT NULL, "
        "ResultText TEXT NOT NULL, Outcome TEXT NOT NULL, DurationMs BIGINT NOT NULL, "
        "Host TEXT NOT NULL, Pid BIGINT NOT NULL, ProcessKey TEXT NOT NULL, Attempt BIGINT NOT NULL)",
        "CREATE INDEX chip_records_time ON chip_records (Time)",
        "CREATE INDEX chip_records_attempt ON chip_records (Host, Pid, Attempt)",
        "CREATE INDEX chip_records_outcome ON chip_records (Outcome)",
        // NUMERIC holds every 8-byte number; the reservation's arithmetic stays in one statement.
        "CREATE TABLE serial_series (Name TEXT PRIMARY KEY, Next NUMERIC(20, 0) NOT NULL, "
        "Step NUMERIC(20, 0) NOT NULL, Length INTEGER NOT NULL)"}},
  };
  return migrations;
}

// Any key held by nothing else on the server: the program's own lock.
constexpr const char* kPostgresLock = "SELECT pg_advisory_xact_lock(7250931648113)";

}  // namespace

int CurrentSchemaVersion() {
  return static_cast<int>(Migrations().size());
}

bool MigrateSchema(QSqlDatabase& db, StoreKind kind, std::string& error) {
  QSqlQuery query(db);
  const bool sqlite = kind == StoreKind::Sqlite;
  // SQLite: the write lock taken at once; PostgreSQL: an advisory lock held
  // until the transaction ends.
  if (!Exec(query, error, sqlite ? "BEGIN IMMEDIATE" : "BEGIN")) return false;
  const auto fail = [&](const std::string& what) {
    error = what + ": " + error;
    QSqlQuery(db).exec("ROLLBACK");
    return false;
  };
  if (!sqlite && !Exec(query, error, kPostgresLock)) return fail("cannot lock the schema");
  if (!Exec(query, error, "CREATE TABLE IF NOT EXISTS quorlin_schema (Version INTEGER NOT NULL)"))
    return fail("cannot create the version table");
  // Read from the table itself: the driver's table list names a table outside
  // the public schema with its schema in front.
  if (!Exec(query, error, "SELECT Version FROM quorlin_schema"))
    return fail("cannot read the schema version");
  const int version = query.next() ? query.value(0).toInt() : 0;
  if (version > CurrentSchemaVersion()) {
    error = "the records database has schema version " + std::to_string(version) +
            ", newer than this program's " + std::to_string(CurrentSchemaVersion());
    QSqlQuery(db).exec("ROLLBACK");
    return false;
  }
  for (int v = version; v < CurrentSchemaVersion(); ++v) {
    const Migration& step = Migrations()[static_cast<size_t>(v)];
    for (const char* sql : sqlite ? step.Sqlite : step.Postgres)
      if (!Exec(query, error, sql)) return fail("cannot migrate to schema version " + std::to_string(v + 1));
  }
  if (!Exec(query, error, "DELETE FROM quorlin_schema") ||
      !Exec(query, error, QStringLiteral("INSERT INTO quorlin_schema (Version) VALUES (%1)")
                              .arg(CurrentSchemaVersion())))
    return fail("cannot store the schema version");
  if (!Exec(query, error, "COMMIT")) return fail("cannot commit the schema");
  return true;
}

}  // namespace quorlin::records
