/*
 * Splits a record location into a SQLite path or PostgreSQL parts, and opens Qt SQL connections to
 * it under unique names. Open registers a named connection, sets the driver timeout and runs the
 * session setup. If every step succeeds it keeps the name; otherwise it removes the connection
 * again. Close and the destructor remove it later. Exec and ErrorText give callers the driver's
 * reason on one line.
 */
#include "record_connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>

namespace quorlin::records {
namespace {

// Numbers each Connection's Qt name, so connections opened at the same time on different threads
// never collide.
std::atomic<unsigned> connectionCounter{0};

// libpq counts its connect timeout in whole seconds.
int TimeoutSeconds(int ms) {
  // Rounds up, never below one. For example, 3000 ms gives 3, 2500 gives 3, and 0 gives max(1, 0)
  // = 1.
  return std::max(1, (ms + 999) / 1000);
}

}  // namespace

bool ParseStoreLocation(const std::string& text, int connectTimeoutMs, StoreLocation& location,
                        std::string& error) {
  // Reset first, so a failed parse leaves none of an earlier location's parts behind.
  location = StoreLocation{};
  location.ConnectTimeoutMs = connectTimeoutMs;
  if (text.empty()) {
    error = "no record database given";
    return false;
  }
  const QString qtext = QString::fromStdString(text);
  if (!qtext.startsWith("postgresql://") && !qtext.startsWith("postgres://")) {
    if (qtext.contains("://")) {
      error = "a record database is a file path or a postgresql:// URL";
      return false;
    }
    location.Path = text;
    return true;
  }
  const QUrl url(qtext, QUrl::StrictMode);
  location.Kind = StoreKind::Postgres;
  if (!url.isValid()) {
    error = "the PostgreSQL URL is not valid; its form is postgresql://user@host[:port]/dbname";
    return false;
  }
  if (!url.password().isEmpty()) {
    error =
        "the PostgreSQL URL holds a password: leave it out and put it in ~/.pgpass or the file "
        "PGPASSFILE names";
    return false;
  }
  if (url.hasQuery() || url.hasFragment()) {
    error = "the PostgreSQL URL takes no options; its form is postgresql://user@host[:port]/dbname";
    return false;
  }
  location.User = url.userName().toStdString();
  location.Host = url.host().toStdString();
  // Falls back to 5432 when the URL names no port.
  location.Port = url.port(5432);
  QString database = url.path();
  // A path of "/mydb" gives "mydb". A path of "/a/b" keeps a slash and is refused below.
  if (database.startsWith('/')) database.remove(0, 1);
  location.Database = database.toStdString();
  if (location.User.empty() || location.Host.empty() || location.Database.empty() || database.contains('/')) {
    error = "the PostgreSQL URL needs a user, a host and a database: postgresql://user@host[:port]/dbname";
    return false;
  }
  return true;
}

std::string DescribeLocation(const StoreLocation& location) {
  if (location.Kind == StoreKind::Sqlite) return location.Path;
  return "PostgreSQL database " + location.Database + " on " + location.Host + " as " + location.User;
}

std::string ErrorText(const QSqlError& error) {
  return error.text().simplified().toStdString();
}

bool Exec(QSqlQuery& query, std::string& error, const QString& sql) {
  if (sql.isEmpty() ? query.exec() : query.exec(sql)) return true;
  error = ErrorText(query.lastError());
  return false;
}

Connection::~Connection() {
  Close();
}

bool Connection::Open(const StoreLocation& location, std::string& error) {
  Close();
  // Close runs first, so reopening drops the previous named connection before a new one is
  // registered.
  const QString name = QStringLiteral("quorlin-records-%1").arg(++connectionCounter);
  {
    // The handle lives only inside this block, so no copy of it is left when removeDatabase runs.
    QSqlDatabase db =
        QSqlDatabase::addDatabase(location.Kind == StoreKind::Sqlite ? "QSQLITE" : "QPSQL", name);
    if (location.Kind == StoreKind::Sqlite) {
      db.setDatabaseName(QString::fromStdString(location.Path));
      // SQLite waits up to this many milliseconds for another connection's lock instead of failing
      // at once.
      db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(location.ConnectTimeoutMs));
    } else {
      db.setHostName(QString::fromStdString(location.Host));
      db.setPort(location.Port);
      db.setDatabaseName(QString::fromStdString(location.Database));
      db.setUserName(QString::fromStdString(location.User));
      db.setConnectOptions(
          QStringLiteral("connect_timeout=%1").arg(TimeoutSeconds(location.ConnectTimeoutMs)));
    }
    bool ready = db.open();
    if (ready) {
      // Session setup uses WAL journaling with normal sync for SQLite. For PostgreSQL it sets a
      // statement timeout in milliseconds and quieter notices. Any failing statement undoes the
      // open.
      QSqlQuery setup(db);
      // A server that stops answering must not hold a reservation or a read for ever.
      ready = location.Kind == StoreKind::Sqlite
                  ? setup.exec("PRAGMA journal_mode=WAL") && setup.exec("PRAGMA synchronous=NORMAL")
                  : setup.exec(QStringLiteral("SET statement_timeout = %1").arg(location.ConnectTimeoutMs)) &&
                        // The server's notices (a table that exists already) are no news for stderr.
                        setup.exec("SET client_min_messages = warning");
      if (!ready)
        error = "cannot prepare " + DescribeLocation(location) + ": " + ErrorText(setup.lastError());
    } else {
      error = "cannot open " + DescribeLocation(location) + ": " + ErrorText(db.lastError());
    }
    // The handle is emptied before removeDatabase, and name_ stays as Close cleared it, so IsOpen
    // reports false.
    if (!ready) {
      db.close();
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(name);
      return false;
    }
  }
  // The name is kept only once setup succeeded. Database() looks the connection up by this name
  // without reopening it.
  name_ = name;
  return true;
}

void Connection::Close() {
  // Closing a connection that was never opened, or is already closed, does nothing.
  if (name_.isEmpty()) return;
  {
    // Fetched without opening and released before removeDatabase, as in Open.
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name_);
  name_.clear();
}

}  // namespace quorlin::records
