#pragma once
// A simulated programmer's memories as files, so tests compare them with the
// images the PC sent: for programmer k (C1 is 1) in the dump folder
//   Ck-main.bin       main flash, MainFlashStart to MainFlashEnd
//   Ck-info.bin       MSP430 information memory / MSPM0 NONMAIN (InfoSegCount x 128 bytes)
//   Ck-bsl.bin        MSP430 BSL area, BslFlashStart to BslFlashEnd
//   Ck-dataflash.bin  MSPM0 data flash in use
//   Ck-firmware.bin   what a firmware upgrade delivered (64 KB), after one
//   Ck-state.txt      model, protection, frames heard and answered, and one line
//                     per standalone run: "run N result 0xRR [serial S]"
// The map is the programmer's (Programmer::Layout); without one only the state file is written.

#include <filesystem>
#include <string>

#include "sim_programmer.h"

namespace quorlin::sim {

bool DumpProgrammer(const Programmer& programmer, int number, const std::filesystem::path& folder,
                    std::string& error);

}  // namespace quorlin::sim
