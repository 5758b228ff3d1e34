#pragma once
// The production record of every chip: a row when a channel starts work on
// its chip, completed when the chain ends, and a row for every chip a
// programmer reports after a download. Rows are handed to ctx.records (none:
// nothing is recorded) without waiting; only a command that takes serial
// numbers from a series waits, to read the series and take its numbers.

#include <cstdint>
#include <optional>
#include <string>

#include "seams/record_store.h"
#include "state/channel.h"

namespace quorlin {

struct AppState;
struct Context;

// Outcome texts of a row.
inline constexpr const char* kOutcomeGood = "good";
inline constexpr const char* kOutcomeFailed = "failed";
inline constexpr const char* kOutcomeInterrupted = "interrupted";

// "0x%08X" for a 4-byte number, 16 hexadecimal digits for an 8-byte one.
std::string SerialNumberText(uint64_t number, int length);

// The chain about to start on the channel is the operation named (the run
// command's OP word); null: the chain works on no chip (a download).
void PrepareChipAttempt(ChannelTable& channels, int channel, const RecordStore* records,
                        const char* operation);
// The chain arms its first step: the prepared row opens, with the channel's
// online serial number when it has one.
void OpenChipAttempt(ChannelTable& channels, int channel, const AppState& state, RecordStore* records);
// The programmer's result code that ends the chain, and its text.
void NoteChipResult(ChannelTable& channels, int channel, int code, const std::string& text);
// The chain has ended (failed or good, as its gauge shows). Also settles the
// numbers of a download that carried standalone serial numbers.
void CloseChipAttempt(ChannelTable& channels, int channel, const AppState& state, RecordStore* records,
                      bool failed);
// The program closes: every row still open ends interrupted, and so do the
// reserved numbers a programmer did not report.
void InterruptChipAttempts(ChannelTable& channels, const AppState& state, RecordStore* records);

// Takes count numbers from the series in force (ctx.serialSeries) in one step.
// When the store cannot give them, a panel line says why and nothing is
// to be started.
std::optional<SerialReservation> ReserveSeriesNumbers(Context& ctx, uint32_t count);
// Reads the series in force and takes nothing. When it is missing or cannot be
// read, the same panel line says why and nothing is to be started.
std::optional<SerialSeries> FindSeriesInForce(Context& ctx);

// The download starting on the channel hands its programmer the handed
// numbers (Count of them, First, First + Step, ...); reserved numbers that end
// unused still get rows. A programmer's earlier numbers that it never reported
// end interrupted.
void HandOutStandaloneNumbers(ChannelTable& channels, int channel, const AppState& state,
                              RecordStore* records, const StandaloneNumbers& handed);
// A chip the programmer completed on its own: one row, a good one with the
// next of the programmer's numbers.
void RecordStandaloneChip(ChannelTable& channels, int channel, const AppState& state, RecordStore* records,
                          int resultCode, const std::string& resultText, bool good);

}  // namespace quorlin
