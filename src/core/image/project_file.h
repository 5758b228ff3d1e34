#pragma once
// The project file (.POV): a whole programming setup in one scrambled file.
// A random pad and per-section key bytes hide the contents; a byte sum guards
// them. Encoding and decoding work on memory; the commands that save and load
// a project build on them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/images.h"
#include "seams/random.h"

namespace quorlin {


// Our masks, shared by writer and reader. The name mask is a byte that never
// occurs in UTF-8, so a masked name never holds a zero byte before its end.
inline constexpr uint8_t kProjectNameMask = 0xF7;
inline constexpr uint8_t kProjectCfgTagMask = 0xB3;
inline constexpr uint8_t kProjectMfmTagMask = 0xD6;
inline constexpr uint8_t kProjectSectionTagMask = 0xE9;

inline constexpr uint8_t kProjectModelCode = 13;

// Results of decoding and loading a project file.
inline constexpr int kProjectOk = 0;
inline constexpr int kProjectNotOrvane = 5;
inline constexpr int kProjectCfgTagBad = 10;
inline constexpr int kProjectMfmTagBad = 13;
inline constexpr int kProjectSectionBad = 15;  // EEP or BSL tag, or a region that does not fit
inline constexpr int kProjectSumBad = 16;      // the sum differs, or the file ends early

// Everything a project file carries.
struct ProjectFile {
  uint8_t ModelCode = kProjectModelCode;
  std::string ChipName;
  std::string ObjFileName;
  uint32_t ImageAcc32 = 0;
  uint32_t FileAcc32 = 0;
  uint32_t FileCrc32 = 0;
  uint32_t BlankCrc32 = 0;
  uint32_t ImageCrc32 = 0;
  int32_t CountLimit = 0;
  uint32_t FileRangeStart = 0;
  uint32_t FileRangeEnd = 0;
  uint8_t FlagByte1 = 0;
  uint8_t FlagByte2 = 0;
  uint16_t InfoFlashSize = 0;
  uint32_t MainFlashStart = 0;
  uint32_t InfoFlashStart = 0;
  uint16_t BslFlashStart = 0;
  uint16_t SnStep = 0;
  uint32_t SnLow = 0;
  uint16_t MainAcc16 = 0;
  uint16_t MainCrc16 = 0;
  uint16_t InfoAcc16 = 0;
  uint16_t InfoCrc16 = 0;
  uint16_t NonmainAcc16 = 0;
  uint16_t NonmainCrc16 = 0;
  uint16_t BslAcc16 = 0;
  uint16_t BslCrc16 = 0;
  std::array<uint8_t, kProjectCfgBlockSize> Cfg{};
  std::vector<uint8_t> Main;      // MainImage from MainFlashStart; its length is FlashSizeKB x 1024
  std::vector<uint8_t> InfoData;  // MSPM0: DataFlashImage; MSP430: MainImage from InfoFlashStart
  std::vector<uint8_t> Bsl;       // MainImage from BslFlashStart

  bool IsMspm0() const { return (FlagByte2 & 0x20) != 0; }
};

// "Fenlix200MSP" for our model code, "Fenlix200XXX" for any other.
std::string ProgrammerModelName(uint8_t modelCode);

// The file's bytes, with pad, keys and trailing bytes drawn from random.
std::vector<uint8_t> EncodeProjectFile(const ProjectFile& project, RandomSource& random);

// Decodes a whole file. The result is kProjectOk only when the magic, every
// tag and the sum match and every section fits its image; only then does
// project hold the file's contents. A file that ends early is corrupted
// (kProjectSumBad unless a tag failed before).
int DecodeProjectFile(std::span<const uint8_t> bytes, ProjectFile& project);

// The project of the current setup (the configuration block is the caller's).
// The BSL region is stored with its real length on chips that have one.
ProjectFile ProjectFromState(const AppState& state, const Images& images);

// Writes a decoded project into AppState and the images: the header values,
// ProjectCfgBlock, the main data, the information or data flash, the BSL data
// (BslSizeAdjust becomes its length) and the two flag bytes.
void ApplyProjectFile(AppState& state, Images& images, const ProjectFile& project);

}  // namespace quorlin
