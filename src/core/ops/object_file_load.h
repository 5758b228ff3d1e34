#pragma once
// Loading an object file: read it into the images with the reader its
// extension or its content names, and show what was loaded. The Load File
// command that asks for the file is in ops/file_commands.h.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/chip_coverage.h"
#include "image/object_format.h"

namespace quorlin {

struct Context;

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

// Whether to read on past a bad line (its number and the reader's code).
using BadLineAnswer = std::function<bool(uint32_t line, int code)>;
// Reads every line, bad or not (the bad ones are counted and refuse the image).
inline const BadLineAnswer kReadPastBadLines = [](uint32_t, int) { return true; };

// Loads the object file at path. An image read with bad lines or with data
// outside the chip loads and shows as usual, but is not ready to be
// programmed (ImageRefusalText). Every outcome but Loaded has its panel line;
// Error says why an unreadable or empty file failed.
ObjectFileLoad LoadObjectFileAt(Context& ctx, const std::string& path, const BadLineAnswer& onBadLine);

// Why the loaded image must not be programmed or downloaded, in the
// operator's language; empty when it may.
std::string ImageRefusalText(const Context& ctx);

// The views that follow every image load: main flash, then NONMAIN (MSPM0) or
// information and BSL flash, then the "Chip Setting" page.
void RefreshImageViews(Context& ctx);

}  // namespace quorlin
