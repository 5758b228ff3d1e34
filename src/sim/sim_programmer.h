#pragma once
// A simulated programmer: speaks the frame format from the device side,
// answers the identity request and every command of the PC's command set
// against the chip in its socket, stores a standalone download and then
// programs chips on its own with progress reports, accepts a firmware upgrade,
// and can be told to misbehave. It owns no transport: what it sends goes to a
// transmit callback, what it receives comes in by Receive.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "param_fields.h"
#include "sim_chip.h"
#include "sim_faults.h"
#include "standalone.h"
#include "state/channel.h"
#include "wire/protocol.h"

namespace quorlin::sim {

inline constexpr const char* kDefaultModelText = "Quorlin V1.0";
// A programmer announcing this model awaits its firmware.
inline constexpr const char* kAwaitingFirmwareModel = "Fenlix200XXX";
// The device reports its text in one frame; longer texts are cut.
inline constexpr size_t kMaxModelTextLength = 1024;
inline constexpr size_t kFirmwareMemorySize = 0x10000;

class Programmer {
 public:
  using Transmit = std::function<void(std::span<const uint8_t> bytes)>;

  explicit Programmer(std::string modelText = kDefaultModelText);

  void SetTransmit(Transmit transmit) { transmit_ = std::move(transmit); }
  // The identity text. A text beginning with the awaiting-firmware model makes
  // the programmer refuse everything but a firmware upgrade, after which it
  // answers with the normal model.
  void SetModelText(std::string text);
  const std::string& ModelText() const { return modelText_; }
  bool AwaitingFirmware() const;

  // The chip in the socket.
  SimChip& Chip() { return chip_; }
  const SimChip& Chip() const { return chip_; }

  // Faults (see sim_faults.h).
  void SetFault(Fault fault, int afterFrames = 0) { faults_.Kind = fault, faults_.AfterFrames = afterFrames; }
  void FailStep(SimStep step, uint8_t status) { faults_.Failures.push_back({step, status}); }
  void SetFaults(FaultPlan plan) { faults_ = std::move(plan); }
  const FaultPlan& Faults() const { return faults_; }

  // The device disappears (a pulled cable): from now on it neither hears nor
  // answers, and the transport should drop the line.
  void Vanish() { vanished_ = true; }
  bool Vanished() const { return vanished_; }

  // Bytes from the PC, in any chunking.
  void Receive(std::span<const uint8_t> bytes);

  // A progress report of standalone programming (phase, result of a finished
  // run, progress and total).
  void SendProgress(uint8_t phase, uint8_t result, uint16_t progress, uint16_t total);

  // Standalone work: what a download left, the outcomes to play, the runs so far.
  Standalone& StandaloneMode() { return standalone_; }
  const Standalone& StandaloneMode() const { return standalone_; }
  // Runs the next standalone chip when the programmer is standalone and has an
  // outcome left; false when it did nothing.
  bool RunStandaloneChip();

  // The memory map the programmer works with: the last parameter block the PC
  // sent, else the downloaded one, else the chip type in the socket.
  std::optional<ParamFields> Layout() const;

  // What a firmware upgrade delivered, and how many blocks it took.
  std::span<const uint8_t> FirmwareMemory() const { return firmware_; }
  int FirmwareBlocks() const { return firmwareBlocks_; }

  // How many identity requests and commands it has answered, and how many
  // frames it has heard.
  int Answered() const { return answered_; }
  int Heard() const { return heard_; }

 private:
  struct CommandEntry {
    uint8_t Code;
    void (Programmer::*Handle)(std::span<const uint8_t> packet);
  };
  static const CommandEntry kCommandTable[];
  struct SelectorEntry {
    uint16_t Selector;
    void (Programmer::*Handle)(std::span<const uint8_t> packet, const ParamFields& p);
  };
  static const SelectorEntry kSelectorTable[];

  void HandleFrame(std::span<const uint8_t> rawFrame);
  void HandlePacket(std::span<const uint8_t> packet);
  void AnswerIdentity();

  void AnswerReset(std::span<const uint8_t> packet);
  void AnswerChipCommand(std::span<const uint8_t> packet);
  void AnswerProgramMain(std::span<const uint8_t> packet);
  void AnswerProgramBsl(std::span<const uint8_t> packet);
  void AnswerReadMain(std::span<const uint8_t> packet);
  void AnswerReadBsl(std::span<const uint8_t> packet);
  void AnswerDownloadPackage(std::span<const uint8_t> packet);
  void AnswerDownloadMain(std::span<const uint8_t> packet);
  void AnswerDownloadData(std::span<const uint8_t> packet);
  void AnswerDownloadDriver(std::span<const uint8_t> packet);
  void AnswerFirmwareBlock(std::span<const uint8_t> packet);
  void AnswerFirmwareFinish(std::span<const uint8_t> packet);

  void ChipErase(std::span<const uint8_t> packet, const ParamFields& p);
  void ChipBlankCheck(std::span<const uint8_t> packet, const ParamFields& p);
  void ChipVerify(std::span<const uint8_t> packet, const ParamFields& p);
  void ChipLockBits(std::span<const uint8_t> packet, const ParamFields& p);
  void ChipReadConfig(std::span<const uint8_t> packet, const ParamFields& p);
  void ChipWriteConfig(std::span<const uint8_t> packet, const ParamFields& p);
  void ChipReadAddress(std::span<const uint8_t> packet, const ParamFields& p);
  void ChipDssm(std::span<const uint8_t> packet, const ParamFields& p);

  // The status that refuses a chip operation before it runs (another chip in
  // the socket, a protected chip), or nothing when it may run.
  std::optional<uint8_t> ChipRefusal(std::span<const uint8_t> packet, bool dssm) const;

  void ReplyStatus(std::span<const uint8_t> request, uint8_t status);
  // A data reply carrying the request's header and payload.
  void ReplyData(std::span<const uint8_t> request, std::span<const uint8_t> payload);
  // Appends the check to the first n bytes of reply_, frames them and sends.
  void SendReply(size_t n);
  bool FaultActive() const { return heard_ > faults_.AfterFrames; }

  std::string modelText_;
  std::string normalModelText_ = kDefaultModelText;
  FaultPlan faults_;
  bool vanished_ = false;
  Transmit transmit_;
  SimChip chip_;
  std::optional<ParamFields> lastParams_;
  Standalone standalone_;
  std::vector<uint8_t> firmware_ = std::vector<uint8_t>(kFirmwareMemorySize, 0xFF);
  int firmwareBlocks_ = 0;
  std::array<uint8_t, kRxBufSize> rx_{};
  size_t rxCount_ = 0;
  std::array<uint8_t, kFrameBufSize> frame_{};
  std::array<uint8_t, kPacketBufSize> packet_{};
  std::array<uint8_t, kPacketBufSize> reply_{};
  std::array<uint8_t, kTxFrameBufSize> txFrame_{};
  int answered_ = 0;
  int heard_ = 0;
};

}  // namespace quorlin::sim
