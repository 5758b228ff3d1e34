#pragma once
// The first command of a standalone download: the download block, scrambled
// with a key that travels in the parameter word.

#include <cstdint>
#include <span>

#include "link/download_block.h"

namespace quorlin {

struct Context;

// XORs the even bytes with (low byte of key XOR K0) | 0x80 and the odd bytes
// with (high byte of key XOR K1) | 0x80. Applying it twice restores the block.
void ScrambleDownloadPackage(std::span<uint8_t, kDownloadBlockSize> package, uint16_t key);

// Builds the download block for channel, scrambles it with key (0 to 0xFFFE)
// and sends it; like the command builders, whether the port took it.
bool DownloadPackage(Context& ctx, int channel, uint16_t key);

}  // namespace quorlin
