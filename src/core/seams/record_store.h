#pragma once
// Where every attempt on a chip is recorded, and where the line's serial
// number series live. The core hands rows over and never waits on a write;
// only reserving numbers and reading wait (bounded by the store's timeout),
// because a run must not start without its numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorlin {

// One attempt on one chip. Texts are what the records command prints.
struct ChipRecord {
  std::string Time;     // UTC, ISO 8601 with milliseconds; stamped by the store
  std::string Station;  // stamped by the store
  int Channel = 0;      // 1..10
  std::string Port;
  std::string Programmer;  // the programmer's identity text
  std::string ChipName;
  std::string ObjFileName;
  std::string FileCrc32;  // "0x%08X"
  std::string Project;
  std::string Operation;     // the run command's OP name, or "standalone"
  std::string SerialNumber;  // "0x%08X", 16 hex digits for 8-byte numbers; empty when none
  int ResultCode = -1;
  std::string ResultText;
  std::string Outcome;  // running, good, failed, interrupted
  int64_t DurationMs = 0;
};

// Names one started attempt until it ends.
using AttemptId = uint64_t;

struct SerialSeries {
  std::string Name;
  uint64_t Next = 0;
  uint64_t Step = 1;
  int Length = 4;  // bytes: 4 or 8
};

// Count numbers First, First + Step, ... taken from a series for good.
struct SerialReservation {
  uint64_t First = 0;
  uint64_t Step = 1;
  int Length = 4;
};

class RecordStore {
 public:
  virtual ~RecordStore() = default;

  // Queue a row with Outcome "running"; never blocks the caller.
  virtual AttemptId Started(const ChipRecord& row) = 0;
  // Queue the end of a started attempt; the store measures DurationMs.
  virtual void Ended(AttemptId id, int resultCode, const std::string& resultText,
                     const std::string& outcome) = 0;
  // Queue a row that is already complete (a standalone progress report).
  virtual void Add(const ChipRecord& row) = 0;

  // Takes count numbers from the series in one atomic step. On failure
  // returns nothing and says why in error; nothing was taken then.
  virtual std::optional<SerialReservation> Reserve(const std::string& series, uint32_t count,
                                                   std::string& error) = 0;
  // The series as it stands. Nothing, with an empty error, when there is no
  // such series; nothing, with the reason in error, when it could not be read.
  virtual std::optional<SerialSeries> FindSeries(const std::string& name, std::string& error) = 0;
};

}  // namespace quorlin
