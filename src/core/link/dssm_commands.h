#pragma once
// The MSPM0 recovery commands: the programmer runs DssmStepTable against the
// target's debug port to mass-erase it or restore its factory state.

#include <array>
#include <cstddef>
#include <cstdint>

#include "state/channel.h"
#include "wire/protocol.h"

namespace quorlin {

struct AppState;
class RandomSource;

enum class DssmOperation : uint16_t {
  MassErase = kSelectorDssmMassErase,
  FactoryReset = kSelectorDssmFactoryReset
};

// Sent unchanged; the PC does not interpret it.
extern const std::array<uint8_t, kDssmStepTableSize> kDssmStepTable;

// ChipCommand with the DSSM selector: ParamBlock, DssmStepTable, 64 zero bytes.
[[nodiscard]] bool DssmCommand(ChannelTable& channels, int channel, const AppState& state,
                               RandomSource& random, DssmOperation operation);

}  // namespace quorlin
