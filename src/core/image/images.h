#pragma once
// What the readers do with the images: erase them before a load, and map a
// target address to its buffer.

#include <array>
#include <cstdint>
#include <optional>

#include "state/app_state.h"
#include "state/images.h"

namespace quorlin {

// Erases MainImage (and NonmainImage unless an MSPM0 is chosen), clears
// BslHasData and sets ImageLoaded. Run before a file's bytes are read.
void ResetImages(Images& images, AppState& state);

enum class ImageBuffer { Main, Nonmain };

struct ImagePosition {
  ImageBuffer Buffer;
  uint32_t Offset;
};

// Where a target address lands, or nothing when it lies outside the images:
// MSP430 addresses index MainImage directly; MSPM0 addresses go to NONMAIN
// or main flash by region.
std::optional<ImagePosition> MapAddress(const ChipMap& state, uint32_t address);

}  // namespace quorlin
