#pragma once
// The online serial number an automatic run gave one channel, kept with the
// channel so that its packets carry that number while the shared images stay
// as the file left them.

#include <array>
#include <cstdint>
#include <vector>

#include "wire/protocol.h"

namespace quorlin {

// The image checks that ParamBlock carries and that a verify compares.
struct ImageChecks {
  uint16_t MainCrc16 = 0;
  uint16_t MainAcc16 = 0;
  uint32_t ImageCrc32 = 0;
  uint16_t InfoCrc16 = 0;
  uint16_t InfoAcc16 = 0;
  uint16_t NonmainCrc16 = 0;
  uint16_t NonmainAcc16 = 0;
};

struct MainImageByte {
  uint32_t Index = 0;  // into MainImage
  uint8_t Value = 0;
};

struct OnlineSerial {
  uint8_t Active = 0;
  uint64_t Number = 0;
  // The number's bytes that land in MainImage.
  std::array<MainImageByte, kSnLengthLong> MainBytes{};
  uint8_t MainByteCount = 0;
  // This channel's whole NONMAIN image (number and CRC fields in place) when
  // part of the number lands there; empty otherwise.
  std::vector<uint8_t> Nonmain;
  // The checks of this channel's images.
  ImageChecks Checks;
};

}  // namespace quorlin
