#pragma once
// What a channel keeps for the production record: the attempt on the chip in
// its socket while a chain runs, and the serial numbers its programmer holds
// for standalone programming after a download.

#include <cstdint>
#include <string>

#include "seams/record_store.h"

namespace quorlin {

struct ChipAttempt {
  // The OP name of the chain being started: its row opens when the chain arms
  // its first step (the serial number is in place by then). Null: no row.
  const char* PendingOperation = nullptr;
  uint8_t Open = 0;
  AttemptId Id = 0;
  // The programmer's result code when one ended the chain; -1: none.
  int ResultCode = -1;
  // The result's text, else the channel's last status line.
  std::string ResultText;
};

// The numbers a download handed this programmer: First, First + Step, ...,
// Count of them, taken in turn by its completed standalone runs.
struct StandaloneNumbers {
  uint8_t Active = 0;
  uint8_t Reserved = 0;     // taken from a series: every one must end in a row
  uint8_t Downloading = 0;  // the download that carries them has not ended yet
  uint8_t Length = 4;       // bytes
  uint64_t First = 0;
  uint64_t Step = 1;
  uint32_t Count = 0;
  uint32_t Used = 0;
};

}  // namespace quorlin
