#pragma once
// The download block: everything a programmer keeps for standalone work
// (settings, serial numbers, count limit, names, NONMAIN), 2048 bytes with
// its own complement, check and copy. DownloadPackage scrambles and sends it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "state/channel.h"
#include "wire/protocol.h"

namespace quorlin {

struct AppState;
struct Context;

inline constexpr size_t kDownloadBlockSize = download_block::kSize;

// Writes the block for programmer channel (0 to 9) into out. Its first serial
// number is SnLow + rank x SnStep, rank being the channel's place among the
// channels whose programmer the last search found.
void BuildDownloadBlock(Context& ctx, int channel, std::span<uint8_t, kDownloadBlockSize> out);

// The serial numbers the block hands the channel's programmer: its first
// (SnHigh above the low 32 bits) and the step between two of its chips.
struct ProgrammerNumbers {
  uint64_t First = 0;
  uint16_t Step = 0;
};
ProgrammerNumbers DownloadSerialNumbers(const ChannelTable& channels, int channel, const AppState& state);

}  // namespace quorlin
