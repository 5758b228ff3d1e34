#pragma once
// Production records as CSV: a header line of the column names, then one line
// per row, CR LF ends; a field with a comma, a quote or a line break quoted.

#include <string>
#include <vector>

#include "seams/record_store.h"

namespace quorlin {

// The column names, in the order of RecordFields.
const std::vector<std::string>& RecordColumns();
// The row's fields as text.
std::vector<std::string> RecordFields(const ChipRecord& row);
std::string RecordsCsv(const std::vector<ChipRecord>& rows);

}  // namespace quorlin
