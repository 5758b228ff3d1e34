#pragma once
// Opens the record store a setting or --records names.

#include <memory>
#include <string>

#include "sql_record_store.h"

namespace quorlin {

struct RecordStoreSettings {
  std::string Location;  // file path or postgresql:// URL
  std::string Station;   // empty: host name
  int ConnectTimeoutMs = 3000;
};

// Opens the database, creates or migrates its schema and marks this host's
// rows of gone processes interrupted. Null with the reason when it cannot.
std::unique_ptr<SqlRecordStore> OpenRecordStore(const RecordStoreSettings& settings, std::string& error);

}  // namespace quorlin
