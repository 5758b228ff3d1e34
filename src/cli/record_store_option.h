#pragma once
// --records DB, shared by the commands that read or write production records.

#include <memory>
#include <string>

#include "open_record_store.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace quorlin::cli {

// --records DB on the command: a file path for SQLite or a postgresql:// URL.
// defaultNote follows "a SQLite file" in the help, for a command that has one.
CLI::Option* AddRecordsOption(CLI::App& command, std::string& location, const std::string& defaultNote = {});

// The store at location, for a command. mustExist: a SQLite file that is not
// there is refused rather than created. On failure prints why and sets
// exitCode: kExitUsage for a location that cannot be one, else kExitFailure.
std::unique_ptr<SqlRecordStore> OpenStoreForCommand(const std::string& location, bool mustExist,
                                                    int& exitCode);

}  // namespace quorlin::cli
