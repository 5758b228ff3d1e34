#include "sim_faults.h"

#include "link/byte_order.h"
#include "link/command_packets.h"
#include "link/dssm_commands.h"

namespace quorlin::sim {
namespace {

std::optional<SimStep> StepOfSelector(uint16_t selector) {
  switch (selector) {
    case static_cast<uint16_t>(ChipOperation::Erase):
      return SimStep::Erase;
    case static_cast<uint16_t>(ChipOperation::BlankCheck):
      return SimStep::Blank;
    case static_cast<uint16_t>(ChipOperation::Verify):
      return SimStep::Verify;
    case static_cast<uint16_t>(ChipOperation::WriteLockBits):
      return SimStep::Fuse;
    case static_cast<uint16_t>(ChipOperation::ReadConfig):
      return SimStep::ReadConfig;
    case kSelectorWriteConfig:
      return SimStep::Config;
    case kSelectorReadAddress:
      return SimStep::ReadAddress;
    case static_cast<uint16_t>(DssmOperation::MassErase):
    case static_cast<uint16_t>(DssmOperation::FactoryReset):
      return SimStep::Dssm;
    default:
      return std::nullopt;
  }
}

struct NamedStep {
  std::string_view Name;
  SimStep Step;
};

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
  if (packet.size() < 3) return std::nullopt;
  switch (packet[0]) {
    case kCmdChipCommand:
      return StepOfSelector(GetLe16(packet, 1));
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
