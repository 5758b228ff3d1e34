#pragma once
// Every text the core shows the operator (captions, boxes, panel lines,
// result texts), each in its Chinese and its English form, named by a TextId.
// A formatted entry takes the same printf placeholders in both forms.
// Texts other programs parse (file contents, JSON) are not here: they do not
// change with the language.

#include <cstdint>
#include <span>
#include <string>

#include "state/text_format.h"

namespace quorlin {

struct Context;

enum class TextId : uint16_t {
  // Toolbar buttons and their hints.
  BtnExit,
  BtnLoad,
  BtnSave,
  BtnDownload,
  HintDownload,
  FactoryReset,
  BtnCheckFuse,
  HintErase,
  BtnAutoProgram,
  BtnBlankCheck,
  HintBlankCheck,
  BtnErase,
  BtnProgram,
  HintProgram,
  BtnVerify,
  HintVerify,
  BtnBlowFuse,
  HintBlowFuse,
  BtnWriteNonmain,
  // Option pages.
  PageSerialNumbers,
  PageSignals,
  PageChipDetection,
  // Chip group.
  ChooseChipPrompt,
  ChipInfoLabel,
  FuseBox,
  EraseInfoBox,
  ProtectedInfoBox,
  EraseNonmainBox,
  ProgramNonmainBox,
  BslBox,
  BslOnlyBox,
  VoltageGroup,
  // Serial number page.
  CountLimitBox,
  SerialNumbersBox,
  SerialLength8Box,
  BigEndianBox,
  BigEndianHint,
  PcSerialBox,
  SerialDecimalBox,
  // Signal page.
  TckSpeed1,
  TckSpeed2Faster,
  TckSpeed2Fast,
  TckSpeed3,
  TckSpeed4,
  TckSpeed5,
  TckSpeed6,
  TckSpeed7,
  TckSpeed8,
  // Chip detection page.
  PowerOffBox,
  NotBlankErrorBox,
  ChecksumShownGroup,
  ShowFileAndChip,
  ShowChipCrc32,
  ShowChipAcc32,
  ShowFileCrc32,
  ShowFileAcc32,
  // Communication group and the device panel.
  ChoosePortPrompt,
  NoSerialPort,
  ConnectDevicePrompt,
  FindDevicesButton,
  DeviceNotFound,
  // Main menu.
  MenuLoadFile,
  MenuSaveFile,
  MenuConfigLog,
  MenuExit,
  MenuDownload,
  MenuCheckFuse,
  MenuBlankCheck,
  MenuEraseChip,
  MenuProgramming,
  MenuVerify,
  MenuBlewFuse,
  MenuReadChip,
  MenuReadBsl,
  MenuAutoProgram,
  MenuFirmwareUpgrade,
  MenuResetProgrammers,
  MenuReadAddress,
  MenuClosePorts,
  // Status bar and file label.
  FileChecksumLabel,
  ChipChecksumLabel,
  InvalidFileFormat,
  // Log configuration dialog.
  LogCreateBox,
  LogHowGroup,
  LogAutomaticItem,
  LogCustomerItem,
  LogCustomerGroup,
  LogNewFileItem,
  LogOverwriteItem,
  LogAppendItem,
  LogNameLabel,
  BrowseButton,
  LogNameMissing,
  // Captions the headless tool lists for the option controls.
  CapChipName,
  CapJtag,
  CapSbw,
  CapBsl,
  CapCountLimit,
  CapSerialLow,
  CapSerialHigh,
  CapSerialStep,
  CapSerialAddress,
  CapPowerOn,
  CapPowerOff,
  CapTckSpeed,
  CapTdioDelay,
  CapAutoDetect,
  CapChipIn,
  CapChipOut,
  CapSerialPort,
  CapCrcLength,
  CapCrcValue,
  // Gauge outcomes.
  GaugeGood,
  GaugeFailed,
  // Command guards.
  ChooseChipFirst,
  LoadFileFirst,
  ConnectDeviceFirst,
  ConnectDeviceAndChipFirst,
  ChannelsBusy,
  // Step starts and what stops them.
  PortNotOpen,
  DriverPieceTooLong,
  PacketNotBuilt,
  StartBlankCheck,
  StartErase,
  StartProgramMain,
  StartVerify,
  StartWriteNonmain,
  NonmainMspm0Only,
  StartWriteLockBits,
  StartDownload,
  StartReadMain,
  StartReadBsl,
  CommandTimedOut,
  OperationSuccess,
  // Result codes.
  ResNotErased,
  ResReadProtected,
  ResWriteProtected,
  ResFrameError,
  ResPacketCheckError,
  ResUnknownCommand,
  ResFlashError,
  ResProgramVerifyError,
  ResVerifyMismatch,
  ResWrongChip,
  ResChipMakerMismatch,
  ResTimeout,
  ResCommandFailed,
  ResProductCodeError,
  ResChipNoResponse,
  ResOptionByteError,
  ResFlashSizeMismatch,
  ResAddressOutOfRange,
  ResChipTypeMismatch,
  ResInterfaceNoResponse,
  ResFuseIntact,
  ResFuseBlown,
  ResChipResponseError,
  ResUsbError,
  ResOtherCode,
  // Chip choice.
  ChipFlashSizeLine,
  ChipMainRangeLine,
  ChipNonmainRangeLine,
  ChipInfoRangeLine,
  SwdOffWarning,
  // Object files.
  FileRangeLine,
  FileCrc32Line,
  FileAcc32Line,
  FileOutsideChip,
  FileOutsideRangeLine,
  FileMoreRangesLine,
  FileNoData,
  FileBadLines,
  FileOutsideChipRefused,
  ElfTooLarge,
  ElfNot32Bit,
  ElfBigEndian,
  ElfOtherMachine,
  ElfHeaderPastEnd,
  ElfShortEntries,
  ElfTablePastEnd,
  ElfSegmentPastEnd,
  ElfSegmentWraps,
  ElfSegmentsExceedFile,
  ElfNoLoadableSegment,
  // Locks.
  LockFuseNote,
  LockKeyNote,
  LockNonmainNote,
  LockForeverQuestion,
  LockRefused,
  LockCancelled,
  BootConfigTitle,
  BootLayout,
  BootDebugAccess,
  BootSwdPort,
  BootBootloader,
  BootMassErase,
  BootWriteProtection,
  BootRecoverable,
  AccessEnabled,
  AccessPassword,
  AccessDisabled,
  WordPermanent,
  WordOff,
  WordYes,
  WordNo,
  // Flash driver.
  DriverNotFound,
  DriverNotLoaded,
  DriverDescriptorOutOfRange,
  // Firmware.
  FirmwareNotFound,
  FirmwareUpgradeStart,
  // Programmers and ports.
  SearchingDevice,
  PortLeftOut,
  NotSerialPort,
  ConsolePort,
  NoProgrammerHere,
  ProgrammerFoundAgain,
  SerialLineError,
  ProgrammerLost,
  // Serial numbers.
  SerialStepInvalid,
  CurrentSerialLine,
  NextSerialLine,
  ChipSerial,
  // Production start and the program folder.
  ProjectNotLoaded,
  NoProgrammerFound,
  NoProgrammerOnPort,
  FolderLockFailed,
  AnotherProcess,
  ProcessNamed,
  FolderInUse,
  // Memory view editing.
  EditDataCaption,
  EnterHexPrompt,
  EnterTextPrompt,
  Latin1Only,
  // Log files.
  LogRecovered,
  LogNameEmptySaved,
  // Production records and serial number series.
  RecordStoreNotOpen,
  RecordStoreCannotOpen,
  RecordRowsLost,
  SeriesGaveNoNumbers,
  NoSuchSeries,
  SeriesNeedsCountLimit,
  SeriesNeedsAllProgrammers,
  SeriesDownloadTooMany,
  SeriesStepTooWide,
};

struct TextForms {
  TextId Id;
  const char* Chinese;
  const char* English;
};

// Every entry, in TextId order.
std::span<const TextForms> AllTexts();
const TextForms& FormsOf(TextId id);
const char* TextIn(bool english, TextId id);
// The Chinese form: the one the controls are born with.
inline const char* ChineseOf(TextId id) {
  return TextIn(false, id);
}

// LangEnglish is set.
bool EnglishChosen(const Context& ctx);
// The entry's form in the language in force.
std::string PickText(const Context& ctx, TextId id);
// The same, its placeholders filled in.
template <typename... Values>
std::string FormatText(const Context& ctx, TextId id, Values... values) {
  return Format(TextIn(EnglishChosen(ctx), id), values...);
}

}  // namespace quorlin
