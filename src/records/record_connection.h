#pragma once
// Where the records are kept, and a connection to that database. Each thread
// opens its own connection: a Qt SQL connection belongs to the thread that
// opened it.

#include <QSqlDatabase>
#include <QSqlError>
#include <string>

class QSqlQuery;

namespace quorlin::records {

enum class StoreKind { Sqlite, Postgres };

// A record location taken apart. Nothing here holds a password: PostgreSQL
// takes it from .pgpass or PGPASSFILE.
struct StoreLocation {
  StoreKind Kind = StoreKind::Sqlite;
  std::string Path;  // SQLite file
  std::string User;
  std::string Host;
  int Port = 5432;
  std::string Database;
  int ConnectTimeoutMs = 3000;
};

// A file path, or postgresql://user@host[:port]/dbname; false with the
// reason when the text is neither, or carries a password or options.
bool ParseStoreLocation(const std::string& text, int connectTimeoutMs, StoreLocation& location,
                        std::string& error);

// What messages name the database by: the file, or database, host and user.
std::string DescribeLocation(const StoreLocation& location);

// The driver's reason on one line.
std::string ErrorText(const QSqlError& error);

// Runs sql, or the prepared query when sql is empty; false with the driver's reason.
bool Exec(QSqlQuery& query, std::string& error, const QString& sql = {});

// One open connection under a name of its own, closed and removed when it goes.
class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens it with its busy timeout (SQLite) or statement timeout
  // (PostgreSQL); false with the reason when it cannot.
  bool Open(const StoreLocation& location, std::string& error);
  void Close();
  bool IsOpen() const { return !name_.isEmpty(); }
  QSqlDatabase Database() const { return QSqlDatabase::database(name_, false); }

 private:
  QString name_;
};

}  // namespace quorlin::records
