#pragma once
// The serial number series table: create, find, and take numbers for good.

#include <optional>
#include <string>

#include "record_connection.h"
#include "seams/record_store.h"

namespace quorlin::records {

// The reason given for a series name the database does not hold.
std::string NoSuchSeries(const std::string& name);

// Why a series cannot be created as given (name, length, step, first
// number); empty when it can.
std::string SeriesProblem(const SerialSeries& series);

// False with "exists" in the error when a series of that name is there.
bool InsertSeries(QSqlDatabase& db, const SerialSeries& series, std::string& error);
// Nothing, with an empty error, when there is no such series.
std::optional<SerialSeries> SelectSeries(QSqlDatabase& db, const std::string& name, std::string& error);
// count numbers in one atomic step: BEGIN IMMEDIATE on SQLite, one UPDATE ...
// RETURNING on PostgreSQL. Refused, taking nothing, for an unknown series or
// one whose numbers would pass the largest of its length.
std::optional<SerialReservation> ReserveNumbers(QSqlDatabase& db, StoreKind kind, const std::string& name,
                                                uint32_t count, std::string& error);

}  // namespace quorlin::records
