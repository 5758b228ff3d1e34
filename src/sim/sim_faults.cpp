/*
 * Maps decoded command packets, and the step names given on the command line, onto the SimStep
 * values that a FaultPlan's Failures are keyed by. The programmer calls StepOfPacket on each
 * checked packet and answers with the first failure whose step matches. The option parser calls
 * ParseStepName while reading --fail.
 */
#include "sim_faults.h"

#include "wire/byte_order.h"
#include "wire/protocol.h"

namespace quorlin::sim {
namespace {

// Only chip commands need this: their selector picks the operation. Both DSSM selectors count as
// one step, so a single failure covers mass erase and factory reset. An unlisted selector yields
// nothing, so no injected failure can match it.
std::optional<SimStep> StepOfSelector(uint16_t selector) {
  switch (selector) {
    case kSelectorErase:
      return SimStep::Erase;
    case kSelectorBlankCheck:
      return SimStep::Blank;
    case kSelectorVerify:
      return SimStep::Verify;
    case kSelectorWriteLockBits:
      return SimStep::Fuse;
    case kSelectorReadConfig:
      return SimStep::ReadConfig;
    case kSelectorWriteConfig:
      return SimStep::Config;
    case kSelectorReadAddress:
      return SimStep::ReadAddress;
    case kSelectorDssmMassErase:
    case kSelectorDssmFactoryReset:
      return SimStep::Dssm;
    default:
      return std::nullopt;
  }
}

struct NamedStep {
  std::string_view Name;
  SimStep Step;
};

// Searched in order, first match wins. "info" and "nonmain" both name Config because one write
// selector serves MSP430 information memory and MSPM0 NONMAIN.
constexpr NamedStep kStepNames[] = {
    {"blank", SimStep::Blank},       {"erase", SimStep::Erase},
    {"program", SimStep::Program},   {"verify", SimStep::Verify},
    {"fuse", SimStep::Fuse},         {"info", SimStep::Config},
    {"nonmain", SimStep::Config},    {"bsl", SimStep::ProgramBsl},
    {"read", SimStep::ReadMain},     {"read-info", SimStep::ReadConfig},
    {"read-bsl", SimStep::ReadBsl},  {"read-addr", SimStep::ReadAddress},
    {"dssm", SimStep::Dssm},         {"download", SimStep::Download},
    {"firmware", SimStep::Firmware},
};

}  // namespace

std::optional<SimStep> StepOfPacket(std::span<const uint8_t> packet) {
  // A packet too short to reach the tag offset cannot be classified and gets no injected failure.
  if (packet.size() < header::kTag) return std::nullopt;
  switch (packet[0]) {
    case kCmdChipCommand:
      // For chip commands the step comes from the selector in the parameter field. Codes not
      // listed here, such as the reset, give nothing.
      return StepOfSelector(GetLe16(packet, header::kParameter));
    case kCmdProgramMainBlock:
      return SimStep::Program;
    case kCmdProgramBslBlock:
      return SimStep::ProgramBsl;
    case kCmdReadMainBlock:
      return SimStep::ReadMain;
    case kCmdReadBslBlock:
      return SimStep::ReadBsl;
    case kCmdDownloadPackage:
    case kCmdDownloadMainBlock:
    case kCmdDownloadDataBlock:
    case kCmdDownloadDriver:
      return SimStep::Download;
    case kCmdFirmwareBlock:
    case kCmdFirmwareFinish:
      return SimStep::Firmware;
    default:
      return std::nullopt;
  }
}

std::optional<SimStep> ParseStepName(std::string_view name) {
  for (const NamedStep& entry : kStepNames)
    if (entry.Name == name) return entry.Step;
  return std::nullopt;
}

}  // namespace quorlin::sim
