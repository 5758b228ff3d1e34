#pragma once
// How a chain's end reaches the operator: the texts of the programmer's
// one-byte result codes and the result line that ends a failed or
// acknowledged chain.

#include <cstdint>
#include <string>

#include "wire/protocol.h"

namespace quorlin {

struct Context;

// The text of a result code: the MSPM0 table for an MSPM0 chip (falling back
// to the device table below 0xC0), else the device table; the MSPM0 table is
// English only. Never empty.
std::string ResultText(uint8_t code, bool isMspm0, bool english = false);

// What a chain's result says, in the language in force: the success text when
// good, else the code's text.
std::string OutcomeText(const Context& ctx, uint8_t code, bool good);

// Ends the chain (failed unless the code is 0), then posts the success text with a
// beep for 0 and 6, else the code's text.
void ReportResult(Context& ctx, uint8_t code, int channel);

}  // namespace quorlin
