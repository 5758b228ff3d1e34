#pragma once
// The Load File command: choose an object file, read it into the images with
// the reader its extension or its content names, and show what was loaded.

#include <cstdint>
#include <string>
#include <vector>

#include "image/chip_coverage.h"

namespace quorlin {

struct Context;

inline constexpr const char* kInvalidFileFormatText = "无效的文件格式!";
// The filter list of the object file open dialog, also used by the region loads.
inline constexpr const char* kObjectFileFilter =
    "All MSP430 Files(*.a43,*.TXT;*.HEX)|*.a43;*.TXT;*.hex|"
    "All MSPM0x Files (*.Hex,*.s19,*.mot)|*.hex;*.S19;*.MOT|"
    "All Binary Files (*.Bin)|*.BIN|"
    "All Files (*.Hex,,*.MOT,*.Bin,*.a43,*.txt,*.S*)|*.Hex;*,MOT;*.Bin;*.a43;*.S19;*.TXT|"
    "All ELF File(*.Out,*.elf)|*.out;*.elf";

struct LineError {
  uint32_t Line = 0;
  int Code = 0;
};

// What one Load File command did, for callers that report it (the command-line tool).
struct ObjectFileLoad {
  // NoData: the file put no byte into any memory of the chip; nothing loaded.
  // Refused: its content is not one this chip loads (an ELF file of another
  // machine, a damaged one); the loaded image is kept as it was.
  enum class Outcome { Cancelled, Loaded, RefusedExtension, Unreadable, NoData, Refused };
  Outcome Result = Outcome::Cancelled;
  std::vector<LineError> LineErrors;  // the first kMaxLineErrorsKept
  uint32_t LineErrorCount = 0;
  bool Aborted = false;                   // the operator's Abort at a bad line ended the read
  std::string Error;                      // why an unreadable or empty file failed
  std::vector<AddressRange> OutsideChip;  // the first kMaxOutsideRangesKept
  uint32_t OutsideRangeCount = 0;
};

inline constexpr size_t kMaxLineErrorsKept = 1000;

// The file name without its folder.
std::string FileNameOf(const std::string& path);
// The extension with its dot, upper-cased; empty when the name has none.
std::string UpperExtension(const std::string& path);

// The Load File command (SpdBtnOpen, menu LoadFiles, F3). An image read with
// bad lines or with data outside the chip loads and shows as usual, but is
// not ready to be programmed (ImageRefusalText).
ObjectFileLoad LoadObjectFile(Context& ctx);

// Why the loaded image must not be programmed or downloaded, in the
// operator's language; empty when it may.
std::string ImageRefusalText(const Context& ctx);

// The views that follow every image load: main flash, then NONMAIN (MSPM0) or
// information and BSL flash, then the "Chip Setting" page.
void RefreshImageViews(Context& ctx);

}  // namespace quorlin
