#pragma once
// ParamBlock: the 96 bytes of collected settings that most command packets and
// the download block carry, built from one table of its fields. The same table
// puts a stored block's settings back into AppState.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "state/channel.h"
#include "wire/protocol.h"

namespace quorlin {

struct AppState;
class RandomSource;

// Writes ParamBlock from the collected settings, with fresh random bytes.
void BuildParamBlock(const AppState& state, RandomSource& random, std::span<uint8_t, kParamBlockSize> out);
// The same with the checks of the channel's own images.
void BuildParamBlock(const ChannelTable& channels, int channel, const AppState& state, RandomSource& random,
                     std::span<uint8_t, kParamBlockSize> out);

// Copies the settings of a stored block into AppState: every field but the
// tag, the random bytes and the memory starts and BSL end, which a project
// file's header carries.
void RestoreParamBlock(std::span<const uint8_t, kParamBlockSize> block, AppState& s);

// The settings RestoreParamBlock restores, by name, with their values in AppState, in block order.
std::vector<std::pair<std::string, int64_t>> RestoredParamSettings(const AppState& s);

}  // namespace quorlin
