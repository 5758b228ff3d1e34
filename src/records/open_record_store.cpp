/*
 * Opens the record store in order: parse the location, run setup over a short-lived connection,
 * then build the store. The setup connection migrates the schema and marks this host's rows of
 * vanished processes as interrupted. Any failure returns null with the reason prefixed by the
 * database's description.
 */
#include "open_record_store.h"

#include "record_rows.h"
#include "record_schema.h"

namespace quorlin {

std::unique_ptr<SqlRecordStore> OpenRecordStore(const RecordStoreSettings& settings, std::string& error) {
  records::StoreLocation location;
  if (!records::ParseStoreLocation(settings.Location, settings.ConnectTimeoutMs, location, error))
    return nullptr;
  const records::ProcessIdentity process = records::ThisProcess();
  {
    records::Connection connection;
    if (!connection.Open(location, error)) return nullptr;
    QSqlDatabase db = connection.Database();
    const std::string where = records::DescribeLocation(location);
    if (!records::MigrateSchema(db, location.Kind, error)) {
      error = "cannot set up the records in " + where + ": " + error;
      return nullptr;
    }
    if (!records::MarkInterrupted(db, process.Host, error)) {
      error = "cannot mark the interrupted rows in " + where + ": " + error;
      return nullptr;
    }
  }
  // An empty Station setting falls back to this host's name.
  return std::make_unique<SqlRecordStore>(
      location, settings.Station.empty() ? process.Host : settings.Station, process);
}

}  // namespace quorlin
