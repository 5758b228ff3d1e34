/*
 * Erases the images with 0xFF before a load and maps target addresses to a buffer and offset;
 * MSP430 addresses index MainImage directly, while MSPM0 addresses are split by region.
 */
#include "image/images.h"

namespace quorlin {

void ResetImages(Images& images, AppState& state) {
  images.MainImage.fill(0xFF);
  // An MSPM0's NonmainImage is left as it is.
  if (!state.IsMSPM0) images.NonmainImage.fill(0xFF);
  state.BslHasData = 0;
  state.ImageLoaded = 1;
}

std::optional<ImagePosition> MapAddress(const ChipMap& state, uint32_t address) {
  if (!state.IsMSPM0) {
    if (address >= kMainImageSize) return std::nullopt;
    return ImagePosition{ImageBuffer::Main, address};
  }
  if (address >= state.InfoFlashStart && address <= state.InfoFlashEnd) {
    const uint32_t offset = address - state.InfoFlashStart;
    // For example, InfoFlashStart + 0x10 lands at Nonmain offset 0x10; offsets past the buffer's
    // end yield nothing.
    if (offset >= kNonmainImageSize) return std::nullopt;
    return ImagePosition{ImageBuffer::Nonmain, offset};
  }
  if (address >= state.MainFlashStart && address <= state.MainFlashEnd) {
    const uint32_t offset = address - state.MainFlashStart;
    if (offset >= kMainImageSize) return std::nullopt;
    return ImagePosition{ImageBuffer::Main, offset};
  }
  return std::nullopt;
}

}  // namespace quorlin
