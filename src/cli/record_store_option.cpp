/*
 * Adds the --records option to a command and opens the store it names. The location is parsed
 * first, a SQLite file can be required to exist, and only then is the store opened. A bad location
 * or a missing file sets exitCode to Fail's result, while a failed open sets kExitFailure.
 */
#include "record_store_option.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include "cli_support.h"
#include "record_connection.h"

namespace quorlin::cli {

CLI::Option* AddRecordsOption(CLI::App& command, std::string& location, const std::string& defaultNote) {
  return command
      .add_option("--records", location,
                  "The records database: a SQLite file" + defaultNote +
                      ", or postgresql://user@host[:port]/dbname (the password comes from ~/.pgpass or "
                      "PGPASSFILE)")
      ->type_name("DB");
}

std::unique_ptr<SqlRecordStore> OpenStoreForCommand(const std::string& location, bool mustExist,
                                                    int& exitCode) {
  // Parsing uses the settings' ConnectTimeoutMs, so it sees the same timeout the open uses.
  const RecordStoreSettings settings{location, {}};
  records::StoreLocation parsed;
  std::string error;
  if (!records::ParseStoreLocation(location, settings.ConnectTimeoutMs, parsed, error)) {
    exitCode = Fail(error);
    return nullptr;
  }
  std::error_code ec;
  if (mustExist && parsed.Kind == records::StoreKind::Sqlite && !std::filesystem::exists(parsed.Path, ec)) {
    exitCode = Fail("no records database at " + parsed.Path);
    return nullptr;
  }
  std::unique_ptr<SqlRecordStore> store = OpenRecordStore(settings, error);
  if (!store) {
    // Fail's own return code is dropped here: a store that cannot be opened always ends in
    // kExitFailure.
    Fail(error);
    exitCode = kExitFailure;
  }
  return store;
}

}  // namespace quorlin::cli
