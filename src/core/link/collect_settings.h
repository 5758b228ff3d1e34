#pragma once
// The collect step: every operation first copies the operator's options from
// the Controls record into AppState. ParamBlock: the 96 bytes of those settings
// that most command packets and the download block carry.

#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/protocol.h"

namespace quorlin {

struct Context;

// Reads only ctx.controls (and the chip fields). Returns false when a
// serial-number text is not an integer: the error box quoting the text has
// been shown and the calling command must not start.
[[nodiscard]] bool CollectSettings(Context& ctx);

// Writes ParamBlock from the collected settings, with fresh random bytes.
void BuildParamBlock(Context& ctx, std::span<uint8_t, kParamBlockSize> out);

}  // namespace quorlin
