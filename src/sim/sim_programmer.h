#pragma once
// A simulated programmer: speaks the frame format from the device side,
// answers the identity request and the commands of its command table, sends
// progress reports, and can be told to misbehave. It owns no transport: what
// it sends goes to a transmit callback, what it receives comes in by Receive.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "state/channel.h"

namespace quorlin::sim {

inline constexpr const char* kDefaultModelText = "Quorlin V1.0";
// The device reports its text in one frame; longer texts are cut.
inline constexpr size_t kMaxModelTextLength = 1024;

enum class Fault {
  None,
  Silent,     // ignores everything it receives
  BadCheck,   // replies carry a wrong check
  TornFrame,  // replies stop halfway; the rest never comes
};

class Programmer {
 public:
  using Transmit = std::function<void(std::span<const uint8_t> bytes)>;

  explicit Programmer(std::string modelText = kDefaultModelText);

  void SetTransmit(Transmit transmit) { transmit_ = std::move(transmit); }
  void SetModelText(std::string text);
  const std::string& ModelText() const { return modelText_; }
  void SetFault(Fault fault) { fault_ = fault; }

  // The device disappears (a pulled cable): from now on it neither hears nor
  // answers, and the transport should drop the line.
  void Vanish() { vanished_ = true; }
  bool Vanished() const { return vanished_; }

  // Bytes from the PC, in any chunking.
  void Receive(std::span<const uint8_t> bytes);

  // A progress report of standalone programming (phase, result of a finished
  // run, progress and total).
  void SendProgress(uint8_t phase, uint8_t result, uint16_t progress, uint16_t total);

  // How many identity requests and commands it has answered.
  int Answered() const { return answered_; }

 private:
  struct CommandEntry {
    uint8_t Code;
    void (Programmer::*Handle)(std::span<const uint8_t> packet);
  };
  static const CommandEntry kCommandTable[];

  void HandleFrame(std::span<const uint8_t> rawFrame);
  void AnswerIdentity();
  void AnswerReset(std::span<const uint8_t> packet);
  void ReplyStatus(uint8_t code, uint8_t status);
  // Appends the check to the first n bytes of reply_, frames them and sends.
  void SendReply(size_t n);

  std::string modelText_;
  Fault fault_ = Fault::None;
  bool vanished_ = false;
  Transmit transmit_;
  std::array<uint8_t, kRxBufSize> rx_{};
  size_t rxCount_ = 0;
  std::array<uint8_t, kFrameBufSize> frame_{};
  std::array<uint8_t, kPacketBufSize> packet_{};
  std::array<uint8_t, kPacketBufSize> reply_{};
  std::array<uint8_t, kTxFrameBufSize> txFrame_{};
  int answered_ = 0;
};

}  // namespace quorlin::sim
