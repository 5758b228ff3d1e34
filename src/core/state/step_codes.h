#pragma once
// The operation engine's step codes: which command a channel awaits a reply
// to. The reply dispatcher and the driver-piece choice select by them. They
// never go on the wire; the numbers only keep the steps in their order.

#include <cstdint>

namespace quorlin {

enum class StepCode : uint8_t {
  DownloadStart = 5,
  DownloadMain = 7,
  DownloadDataFlash = 9,
  DownloadInfoBsl = 11,
  DownloadDriver = 15,
  BlankCheck = 19,
  Erase = 21,
  ProgramMain = 23,
  Verify = 25,
  WriteConfig = 27,
  ProgramInfo = 32,
  ProgramBsl = 41,
  ReadMain = 48,
  ReadInfo = 51,
  ReadBsl = 53,
  ReadNonmain = 57,
  ReadAddress = 61,
  Dssm = 67,
  FirmwareUpgrade = 160,
  Idle = 240,
};

}  // namespace quorlin
