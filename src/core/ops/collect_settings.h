#pragma once
// The collect step: every operation first copies the operator's options from
// the Controls record into AppState, from which the parameter block is built.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorlin {

struct Context;

// Reads only ctx.controls (and the chip fields). Returns false when a
// serial-number text is not an integer, or the step is refused while serial
// numbers are on: the error box quoting the text has been shown and the
// calling command must not start.
[[nodiscard]] bool CollectSettings(Context& ctx);

// The serial-number step of a GainEdit text: an integer from 1 to 65535.
inline constexpr uint32_t kSerialStepMin = 1;
inline constexpr uint32_t kSerialStepMax = 0xFFFF;
std::optional<uint16_t> SerialStepOf(std::string_view text);
// Why a GainEdit text was refused, quoting it.
std::string SerialStepErrorText(const Context& ctx, std::string_view text);

}  // namespace quorlin
