/*
 * Writes the production record of each channel's chip attempts and of the serial numbers a
 * programmer uses on its own. An attempt is prepared with its operation name, opened as a
 * "running" row in the store, may have the programmer's result noted, and is closed as good or
 * failed; InterruptChipAttempts ends every open one as interrupted. Numbers handed to a programmer
 * at download are used one per good chip; those left unused become rows when the download fails, a
 * new download replaces them or the run is interrupted.
 */
#include "ops/production_records.h"

#include "ops/operation_names.h"
#include "state/context.h"
#include "state/text_format.h"

namespace quorlin {
namespace {

// Marks "no result noted" and is also the code a failed attempt without a noted result is ended
// with.
constexpr int kNoResultCode = -1;
constexpr int kGoodResultCode = 0;

// The row of the channel's chip as the settings now stand.
ChipRecord RowFor(const Channel& ch, int channel, const AppState& s, const char* operation) {
  ChipRecord row;
  // Channels count from 1 in the record and from 0 in the table.
  row.Channel = channel + 1;
  row.Port = ch.Port == nullptr ? std::string() : ch.Port->Name();
  row.Programmer = ch.Identity;
  row.ChipName = s.ChipName;
  row.ObjFileName = s.ObjFileName;
  // Without a loaded image FileCrc32 keeps its default.
  if (s.ImageLoaded) row.FileCrc32 = Format("0x%08X", s.FileCrc32);
  row.Project = s.ProjectFileName;
  row.Operation = operation;
  return row;
}

// The numbers of the programmer that no report took: rows with the outcome given.
void EndUnusedNumbers(Channel& ch, int channel, const AppState& state, RecordStore* records,
                      const char* outcome) {
  StandaloneNumbers& numbers = ch.Standalone;
  // Only numbers that are both active and reserved get rows; all of them are cleared below either
  // way.
  if (numbers.Active && numbers.Reserved) {
    // With First 100, Step 2, Count 5 and Used 3, rows are written for 106 and 108.
    for (uint32_t n = numbers.Used; n < numbers.Count; ++n) {
      ChipRecord row = RowFor(ch, channel, state, operation_name::kStandalone);
      row.SerialNumber = SerialNumberText(numbers.First + n * numbers.Step, numbers.Length);
      row.Outcome = outcome;
      records->Add(row);
    }
  }
  numbers = StandaloneNumbers{};
}

// Asks the store in force about the series in force; when there is no store or
// it gives nothing, a panel line says why and nothing is to be started.
template <typename Answer, typename Ask>
std::optional<Answer> AskSeriesStore(Context& ctx, Ask ask) {
  std::string error;
  std::optional<Answer> answer;
  // Without a store the question is never asked, and the panel line gives the RecordStoreNotOpen
  // text.
  if (ctx.records == nullptr)
    error = PickText(ctx, TextId::RecordStoreNotOpen);
  else
    answer = ask(*ctx.records, error);
  if (answer) return answer;
  const char* series = ctx.serialSeries.c_str();
  AddInfoLine(ctx.panel, ctx.clock, FormatText(ctx, TextId::SeriesGaveNoNumbers, series, error.c_str()));
  return std::nullopt;
}

}  // namespace

std::string SerialNumberText(uint64_t number, int length) {
  // kSnLengthLong gives 16 hex digits; any other length gives the low 32 bits as 8 digits.
  if (length == kSnLengthLong) return Format("0x%016llX", static_cast<unsigned long long>(number));
  return Format("0x%08X", static_cast<uint32_t>(number));
}

std::optional<SerialReservation> ReserveSeriesNumbers(Context& ctx, uint32_t count) {
  return AskSeriesStore<SerialReservation>(ctx, [&](RecordStore& store, std::string& error) {
    return store.Reserve(ctx.serialSeries, count, error);
  });
}

std::optional<SerialSeries> FindSeriesInForce(Context& ctx) {
  return AskSeriesStore<SerialSeries>(ctx, [&](RecordStore& store, std::string& error) {
    std::optional<SerialSeries> series = store.FindSeries(ctx.serialSeries, error);
    // A store that finds nothing and reports no error still gets a reason for the panel line.
    if (!series && error.empty()) error = PickText(ctx, TextId::NoSuchSeries);
    return series;
  });
}

void PrepareChipAttempt(ChannelTable& channels, int channel, const RecordStore* records,
                        const char* operation) {
  if (!ValidChannel(channel)) return;
  // Without a store no operation is pending, so OpenChipAttempt writes no row.
  channels[channel].Attempt.PendingOperation = records == nullptr ? nullptr : operation;
}

void OpenChipAttempt(ChannelTable& channels, int channel, const AppState& state, RecordStore* records) {
  if (!ValidChannel(channel) || records == nullptr) return;
  ChipAttempt& attempt = channels[channel].Attempt;
  // The reset below clears PendingOperation, so each prepare opens at most one row.
  if (attempt.PendingOperation == nullptr) return;
  ChipRecord row = RowFor(channels[channel], channel, state, attempt.PendingOperation);
  const OnlineSerial& serial = channels[channel].Serial;
  if (serial.Active) row.SerialNumber = SerialNumberText(serial.Number, state.SnLength);
  row.Outcome = "running";
  // Restarts the attempt from its defaults, so no result of an earlier attempt carries into this
  // row.
  attempt = ChipAttempt{};
  attempt.Id = records->Started(row);
  attempt.Open = 1;
}

void NoteChipResult(ChannelTable& channels, int channel, int code, const std::string& text) {
  // A result arriving when no attempt is open is dropped.
  if (!ValidChannel(channel) || !channels[channel].Attempt.Open) return;
  ChipAttempt& attempt = channels[channel].Attempt;
  attempt.ResultCode = code;
  attempt.ResultText = text;
}

void CloseChipAttempt(ChannelTable& channels, int channel, const AppState& state, RecordStore* records,
                      bool failed) {
  if (!ValidChannel(channel) || records == nullptr) return;
  Channel& ch = channels[channel];
  // Downloading is cleared after a good download too; its numbers stay Active for
  // RecordStandaloneChip.
  if (ch.Standalone.Downloading) {
    // A programmer whose download failed never got its numbers.
    if (failed) EndUnusedNumbers(ch, channel, state, records, kOutcomeFailed);
    ch.Standalone.Downloading = 0;
  }
  ChipAttempt& attempt = ch.Attempt;
  if (attempt.Open) {
    // A noted result wins; otherwise a failed attempt gets -1 and a good one 0, so a failure with
    // code 5 noted ends with 5 and outcome failed.
    const int code = attempt.ResultCode != kNoResultCode ? attempt.ResultCode
                     : failed                            ? kNoResultCode
                                                         : kGoodResultCode;
    records->Ended(attempt.Id, code, attempt.ResultText, failed ? kOutcomeFailed : kOutcomeGood);
  }
  // Reset even when nothing was open, which also drops a prepared operation that never opened.
  attempt = ChipAttempt{};
}

void InterruptChipAttempts(ChannelTable& channels, const AppState& state, RecordStore* records) {
  if (records == nullptr) return;
  // Every channel slot is ended, not only the ChannelCount listed ones.
  for (int k = 0; k < kChannelCount; ++k) {
    ChipAttempt& attempt = channels[k].Attempt;
    // An interrupted row keeps any noted text but always gets code -1.
    if (attempt.Open) records->Ended(attempt.Id, kNoResultCode, attempt.ResultText, kOutcomeInterrupted);
    attempt = ChipAttempt{};
    EndUnusedNumbers(channels[k], k, state, records, kOutcomeInterrupted);
  }
}

void HandOutStandaloneNumbers(ChannelTable& channels, int channel, const AppState& state,
                              RecordStore* records, const StandaloneNumbers& handed) {
  if (!ValidChannel(channel) || records == nullptr) return;
  // The new download overwrites whatever numbers the programmer still held.
  EndUnusedNumbers(channels[channel], channel, state, records, kOutcomeInterrupted);
  if (handed.Count == 0) return;
  StandaloneNumbers& numbers = channels[channel].Standalone;
  numbers = handed;
  numbers.Active = 1;
  // Downloading lets CloseChipAttempt write the numbers off if this download fails.
  numbers.Downloading = 1;
}

void RecordStandaloneChip(ChannelTable& channels, int channel, const AppState& state, RecordStore* records,
                          int resultCode, const std::string& resultText, bool good) {
  if (!ValidChannel(channel) || records == nullptr) return;
  StandaloneNumbers& numbers = channels[channel].Standalone;
  ChipRecord row = RowFor(channels[channel], channel, state, operation_name::kStandalone);
  // The programmer moves to its next number only after a good chip: a
  // failed one got none, and its number goes to the next chip.
  if (good && numbers.Active && numbers.Used < numbers.Count) {
    row.SerialNumber = SerialNumberText(numbers.First + numbers.Used * numbers.Step, numbers.Length);
    ++numbers.Used;
  }
  row.ResultCode = resultCode;
  row.ResultText = resultText;
  row.Outcome = good ? kOutcomeGood : kOutcomeFailed;
  // A standalone chip is one finished row, with no Started and Ended pair.
  records->Add(row);
}

}  // namespace quorlin
