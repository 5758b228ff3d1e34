#pragma once
// The target memory images: fixed buffers that live for the whole run.

#include <array>
#include <cstdint>

namespace quorlin {

inline constexpr uint32_t kMainImageSize = 0x200000;
inline constexpr uint32_t kNonmainImageSize = 0x4000;
inline constexpr uint32_t kDataFlashImageSize = 0x10000;
inline constexpr uint32_t kDriverImageSize = 0x4000;
inline constexpr uint32_t kProjectCfgBlockSize = 2049;
inline constexpr uint32_t kFirmwareImageSize = 0x10000;
inline constexpr uint32_t kImageRowSize = 16;

struct Images {
  std::array<uint8_t, kMainImageSize> MainImage;
  std::array<uint8_t, kNonmainImageSize> NonmainImage;
  std::array<uint8_t, kDataFlashImageSize> DataFlashImage;
  std::array<uint8_t, kDriverImageSize> DriverImage;
  std::array<uint8_t, kProjectCfgBlockSize> ProjectCfgBlock;
  // The programmers' firmware, unscrambled from offset 0 once at start-up.
  std::array<uint8_t, kFirmwareImageSize> FirmwareImage;

  // Start-up contents: main, data flash and driver erased (0xFF); NONMAIN zero
  // until a chip is chosen.
  Images();
};

// The 16 bytes of MainImage at row (address / 16). Row numbers are 16 bits
// wide on purpose (the memory view's rows): they reach the image modulo 1 MiB.
inline uint8_t* MainImageRow(Images& images, uint16_t row) {
  return images.MainImage.data() + row * kImageRowSize;
}

}  // namespace quorlin
