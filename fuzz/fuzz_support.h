#pragma once
// Shared set-up of the fuzz targets: a chip chosen by the first input byte,
// and images and a context that live for the whole run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/images.h"
#include "seams/clock.h"
#include "seams/scripted_prompter.h"
#include "state/app_state.h"
#include "state/context.h"

namespace quorlin::fuzz {

inline Images& FuzzImages() {
  static Images* images = new Images;  // ~2 MB: not on the stack, kept for the run
  return *images;
}

// 0: MSP430. 1: MSPM0 with its usual regions. 2: MSPM0 whose regions claim
// far more than the images hold, so only the image bounds keep bytes inside.
inline AppState ChipFor(uint8_t selector) {
  AppState s;
  switch (selector % 3) {
    case 0:
      s.IsMSPM0 = 0;
      break;
    case 1:
      s.IsMSPM0 = 1;
      s.MainFlashStart = 0;
      s.MainFlashEnd = 0x1FFFF;
      s.InfoFlashStart = 0x41C00000;
      s.InfoFlashEnd = 0x41C001FF;
      break;
    default:
      s.IsMSPM0 = 1;
      s.MainFlashStart = 0x100;
      s.MainFlashEnd = 0xFFFFFFFF;
      s.InfoFlashStart = 0x41C00000;
      s.InfoFlashEnd = 0x41C00000 + 0x100000;
      break;
  }
  return s;
}

// The input (at least one byte) as a read-only stream, for the whole-file readers.
inline std::FILE* OpenBytes(const uint8_t* data, size_t size) {
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

// A new folder of this run, ending in '/', for targets whose code reads files.
inline std::string MakeRunFolder() {
  char pattern[] = "/tmp/quorlin-fuzz-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) std::abort();
  return std::string(made) + "/";
}

// One whole Context for the run (images, channels, in-memory ports); the
// targets reset what they use before every input.
inline Context& FuzzContext() {
  static ScriptedPrompter* prompter = new ScriptedPrompter;
  static FixedClock* clock = new FixedClock;
  static Context* ctx = new Context(*prompter, *clock, MakeMemoryPorts());
  return *ctx;
}

}  // namespace quorlin::fuzz
