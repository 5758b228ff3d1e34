#pragma once
// The operation engine's step codes: which command a channel awaits a reply
// to. The reply dispatcher and the driver-piece choice select by them.

#include <cstdint>

namespace quorlin {

inline constexpr uint8_t StepDownloadStart = 5;
inline constexpr uint8_t StepDownloadMain = 7;
inline constexpr uint8_t StepDownloadDataFlash = 9;
inline constexpr uint8_t StepDownloadInfoBsl = 11;
inline constexpr uint8_t StepDownloadDriver = 15;
inline constexpr uint8_t StepBlankCheck = 19;
inline constexpr uint8_t StepErase = 21;
inline constexpr uint8_t StepProgramMain = 23;
inline constexpr uint8_t StepVerify = 25;
inline constexpr uint8_t StepWriteConfig = 27;
inline constexpr uint8_t StepProgramInfo = 32;
inline constexpr uint8_t StepProgramBsl = 41;
inline constexpr uint8_t StepReadMain = 48;
inline constexpr uint8_t StepReadInfo = 51;
inline constexpr uint8_t StepReadBsl = 53;
inline constexpr uint8_t StepReadNonmain = 57;
inline constexpr uint8_t StepReadAddress = 61;
inline constexpr uint8_t StepDssm = 67;
inline constexpr uint8_t StepFirmwareUpgrade = 160;
inline constexpr uint8_t StepIdle = 240;

}  // namespace quorlin
