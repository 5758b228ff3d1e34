#pragma once
// The one process-wide record of settings and run state, grouped by subject.
// Field names are the system's own.

#include <array>
#include <cstdint>
#include <string>

#include "wire/protocol.h"

namespace quorlin {

struct ShownChecksumPair {
  uint16_t First = 0;
  uint16_t Second = 0;
};

enum class PermanentLockPolicy { Ask, Allow, Refuse };

// Run state and paths.
struct RunState {
  std::string ProgramDir;  // always ends in '/'
  uint8_t LangEnglish = 0;
  uint8_t ChipChosen = 0;
  uint8_t ImageLoaded = 0;
  uint8_t StartupPending = 0;
  uint8_t CmdLineMode = 0;
  // Writes that lock chips for good: the window asks; a tool with no operator
  // refuses them unless its command line allowed them.
  PermanentLockPolicy LockPolicy = PermanentLockPolicy::Ask;
  uint8_t AutoExitAfterDownload = 0;
  std::string CmdArg1;
  std::string CmdArg2;
  uint8_t FirmwareFileOk = 0;
  uint8_t ChannelCount = 1;
  uint8_t DevicesFound = 0;
  uint8_t DownloadsDone = 0;
  uint8_t PacketTag = kPacketTagValue;
  std::string ObjFileName;
  std::string DriverFileName;
  int32_t TotalOk = 0;
  int32_t TotalNg = 0;
  uint32_t TotalLines = 0;
};

// The chosen chip: its memories, codes and flags.
struct ChipMap {
  std::string ChipName;
  uint8_t FamilyCode = 0;
  uint8_t ChipVariant = 0;
  uint8_t IsMSPM0 = 0;
  uint8_t UsesFlashDriver = 0;
  uint16_t FlashSizeKB = 0;
  uint32_t MainFlashStart = 0x1100;
  uint32_t MainFlashEnd = 0xFFFF;
  uint32_t InfoFlashStart = 0x1000;
  uint32_t InfoFlashEnd = 0x10FF;
  uint8_t InfoSegCount = 2;
  uint16_t InfoFlashSize = 0;
  uint16_t BslFlashStart = 0x0C00;
  uint16_t BslFlashEnd = 0x0FFF;
  uint16_t BslSizeAdjust = 0;  // length of the BSL region a project file carried
  uint8_t MainStartOffset = 0;
  uint8_t ChipFlags = 0;
  uint8_t M0SubFamily = 0;
  uint32_t BlankCrc32 = 0;
  uint8_t FamilyFlags = 0;
  uint16_t EraseCtlWord = kEraseCtlDefault;
};

// Programming options, filled by the collect step before every operation.
struct OperationSettings {
  uint8_t IfaceFlags = 0;
  uint8_t FuseMode = 0;
  uint8_t EraseAreas = 0;
  uint8_t PowerOnDelay = 0;
  uint8_t PowerOffDelay = 0;
  uint8_t ChipInDelay = 17;
  uint8_t ChipOutDelay = 17;
  uint8_t AutoDetect = 0;
  uint8_t OptFlags = 0;
  uint16_t TckSpeed = 0;
  uint16_t SbwDelay = 0;
  uint8_t ProgInfoStep = 0;
  uint8_t ProgBslStep = 0;
  uint8_t NonmainEnable = 0;
  uint8_t DataFlashStep = 0;
  uint8_t ProjectFlag2 = 0;
  uint8_t ParamByte0 = 0;
  uint16_t ParamWord20 = 1024;
  uint16_t ParamWord22 = 0;
  uint16_t OpFlashSizeKB = 0;
  uint16_t FlashSizeSnapshot = 0;
};

// Serial numbers and production count.
struct SerialNumberSettings {
  uint8_t SnMode = 0;
  uint8_t SnLength = 0;
  uint16_t SnStep = 0;
  uint32_t SnLow = 0;
  uint32_t SnHigh = 0;
  uint32_t SnAddress = 0;
  uint8_t CountLimitOn = 0;
  int32_t CountLimit = 0;
  // The automatic run with online serial numbers being started: its first
  // number and how many of its channels took one so far.
  uint64_t SnRunFirst = 0;
  uint64_t SnRunStep = 0;  // SnStep, or the step of the series the numbers came from
  uint8_t SnRunTaken = 0;
};

// Values derived from the images.
struct ImageSums {
  uint16_t MainCrc16 = 0;
  uint16_t MainAcc16 = 0;
  uint16_t InfoCrc16 = 0;
  uint16_t InfoAcc16 = 0;
  uint16_t BslCrc16 = 0;
  uint16_t BslAcc16 = 0;
  uint16_t NonmainCrc16 = 0;
  uint16_t NonmainAcc16 = 0;
  uint32_t ImageCrc32 = 0;
  uint32_t ImageAcc32 = 0;
  uint32_t FileCrc32 = 0;
  uint32_t FileAcc32 = 0;
  ShownChecksumPair ShownChecksum;
  uint8_t BslHasData = 0;
  uint8_t NonmainInFile = 0;
};

// Values that describe the loaded object file.
struct LoadedFileFacts {
  uint32_t FileRangeStart = 0;
  uint32_t FileRangeEnd = 0;
  // Why the loaded image may not be programmed: its bad lines, and its data
  // ranges outside the chip's memories. Both 0 for a clean file or a project.
  uint32_t FileLineErrorCount = 0;
  uint32_t FileOutsideRangeCount = 0;
};

// Project file: the flag bytes of the last project saved or loaded.
struct ProjectFlags {
  uint8_t ProjectFlagByte1 = 0;
  uint8_t ProjectFlagByte2 = 0;
  // The name of the project file loaded; empty once an object file is loaded.
  std::string ProjectFileName;
};

// The MSPM0 flash driver file.
struct DriverFacts {
  uint8_t DriverLoaded = 0;     // the driver file was read and passed every check
  uint16_t DriverFileSize = 0;  // its size in bytes
};

// Programmer firmware upgrade.
struct FirmwareRange {
  uint16_t FwStart = 0;  // first firmware address, 4096 once a file was read
  uint16_t FwEnd = 0;    // last firmware address, from the file header
};

// Memory read-back: the range of the read-at-address command.
struct ReadRange {
  uint32_t ReadAddress = 0;
  uint16_t ReadLength = 0;
};

// Channels and programmer discovery.
struct DiscoveryState {
  // The text of the last accepted identity reply (NUL-terminated, cut to fit).
  std::array<char, 128> ModelText{};
  // Timer ticks left before the running search sends its identity requests;
  // 0 when no search is waiting for its ports to settle.
  uint8_t SearchSettleTicks = 0;
};

// Production start (named options of the window's command line): the project to load once
// the start-up search has settled, and whether to download it to every programmer found.
struct ProductionStart {
  std::string ProductionProject;
  uint8_t ProductionDownload = 0;
  uint8_t ProductionPending = 0;   // armed and not run yet
  uint8_t ProductionExit = 0;      // the window ends once the download has ended everywhere
  uint8_t ProductionAwaiting = 0;  // the download went out; waiting for every programmer to end it
  // Ticks left for listed programmers that have not answered the search.
  uint16_t ProductionAnswerTicks = 0;
};

// The one process-wide record of settings and run state, a record per subject.
// A function that needs one subject takes that record; ctx.state.Field reads
// every field by its own name.
struct AppState : RunState,
                  ChipMap,
                  OperationSettings,
                  SerialNumberSettings,
                  ImageSums,
                  LoadedFileFacts,
                  ProjectFlags,
                  DriverFacts,
                  FirmwareRange,
                  ReadRange,
                  DiscoveryState,
                  ProductionStart {};

}  // namespace quorlin
