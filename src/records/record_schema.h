#pragma once
// The records' tables, created and brought forward by the program itself.

#include <string>

#include "record_connection.h"

namespace quorlin::records {

// The schema version this program writes.
int CurrentSchemaVersion();

// Creates the tables or runs the migrations the database lacks, under a lock
// so that two stations starting at once do not both migrate. A database of a
// newer schema than this program knows is refused.
bool MigrateSchema(QSqlDatabase& db, StoreKind kind, std::string& error);

}  // namespace quorlin::records
