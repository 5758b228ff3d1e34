#pragma once
// Reply handlers by step code. Every group of operations keeps its own table
// in its own file; the response dispatcher looks a channel's StepState up in
// all of them, so a group adds its steps without touching the others.

#include <cstdint>
#include <span>

#include "state/step_codes.h"

namespace quorlin {

struct Context;

// A decoded reply of a connected channel.
struct Reply {
  uint8_t Result = 0;               // CheckPacket of the packet: 0, 6 or a result code
  std::span<const uint8_t> Packet;  // the decoded packet, in the channel's PacketBuf
};

// Reads what it needs from the reply before it starts the channel's next
// step: the next packet is built in the same buffer.
using ReplyHandler = void (*)(Context& ctx, int channel, const Reply& reply);

struct StepHandler {
  StepCode Step;
  ReplyHandler OnReply;
};

// The tables, one per group of operations.
std::span<const StepHandler> ChipStepHandlers();  // blank check, erase, program, verify, config writes, DSSM
std::span<const StepHandler> DownloadStepHandlers();  // standalone download
std::span<const StepHandler> FirmwareStepHandlers();  // programmer firmware upgrade
std::span<const StepHandler> ReadBackStepHandlers();  // memory read-back

// The handler of a step, or null: replies to a step without one (the idle
// step among them) are ignored.
ReplyHandler FindStepHandler(StepCode step);

// 0, and the programmer's acknowledge 6.
constexpr bool IsGoodResult(uint8_t result) {
  return result == 0 || result == 6;
}

}  // namespace quorlin
