#pragma once
// How a simulated programmer misbehaves: a transport fault that starts after
// a number of frames, chosen status codes at chosen steps, slow replies.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorlin::sim {

enum class Fault {
  None,
  Silent,     // ignores everything it receives
  BadCheck,   // replies carry a wrong check
  TornFrame,  // replies stop halfway; the rest never comes
  Vanish,     // the cable is pulled: no answer, and the line goes away
};

// The operations a command packet asks for, as far as faults tell them apart.
enum class SimStep {
  Blank,
  Erase,
  Program,
  Verify,
  Fuse,
  Config,  // information memory (MSP430) or NONMAIN (MSPM0) write
  ProgramBsl,
  ReadMain,
  ReadConfig,
  ReadBsl,
  ReadAddress,
  Dssm,
  Download,
  Firmware,
};

struct StepFailure {
  SimStep Step;
  uint8_t Status;  // answered instead of carrying the command out
};

struct FaultPlan {
  Fault Kind = Fault::None;
  int AfterFrames = 0;  // the fault begins with the frame after this many
  std::vector<StepFailure> Failures;
  int ReplyDelayMs = 0;  // a transport holds each reply back this long
};

// The step a decoded command packet asks for; nothing for the identity
// request, the reset and anything unknown.
std::optional<SimStep> StepOfPacket(std::span<const uint8_t> packet);

// Names as the quorlin-sim options spell them: blank, erase, program, verify,
// fuse, info (also nonmain), bsl, read, read-info, read-bsl, read-addr, dssm,
// download, firmware.
std::optional<SimStep> ParseStepName(std::string_view name);

}  // namespace quorlin::sim
