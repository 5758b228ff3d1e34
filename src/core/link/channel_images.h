#pragma once
// What a channel's packets take from the images: the shared images and their
// checks, except where the channel's automatic run gave it its own serial
// number.

#include <cstddef>
#include <cstdint>
#include <span>

#include "state/channel.h"
#include "state/online_serial.h"

namespace quorlin {

struct ImageSums;
struct Images;

// The checks of the shared images.
ImageChecks SharedImageChecks(const ImageSums& sums);

// The checks the channel's packets carry and its verify compares.
ImageChecks ChannelImageChecks(const ChannelTable& channels, int channel, const ImageSums& sums);

// Puts the channel's serial-number bytes that fall inside dest, which holds
// MainImage bytes from index first on.
void PutChannelMainBytes(const ChannelTable& channels, int channel, size_t first, std::span<uint8_t> dest);

// The NONMAIN image the channel writes.
std::span<const uint8_t> ChannelNonmainImage(const ChannelTable& channels, int channel, const Images& images);

}  // namespace quorlin
