#pragma once
// The PC side of one programmer: its port, buffers, step state and counters.

#include <array>
#include <cstdint>

#include "link/framing.h"
#include "seams/serial_port.h"

namespace quorlin {

inline constexpr int kChannelCount = 10;
inline constexpr size_t kRxBufSize = 10240;
inline constexpr size_t kFrameBufSize = 8192;
inline constexpr size_t kPacketBufSize = 8192;
// Sized for the worst case, every byte of the largest packet escaped.
inline constexpr size_t kTxFrameBufSize = MaxFrameSize(kPacketBufSize);
inline constexpr uint8_t kStepIdle = 0xF0;

struct Channel {
  SerialPort* Port = nullptr;  // owned by the context; bound at channel set-up
  std::array<uint8_t, kRxBufSize> RxBuf{};
  uint16_t RxCount = 0;
  std::array<uint8_t, kFrameBufSize> FrameBuf{};
  std::array<uint8_t, kPacketBufSize> PacketBuf{};
  std::array<uint8_t, kTxFrameBufSize> TxFrameBuf{};
  uint16_t TimeoutTicks = 0;
  uint8_t StepState = kStepIdle;
  uint8_t Connected = 0;
  uint8_t Busy = 0;
  uint8_t TimedProgress = 0;
  uint16_t BlockIndex = 0;
  uint16_t BlockTotal = 0;
  uint8_t AutoSequence = 0;
  int32_t OkCount = 0;
  int32_t NgCount = 0;
};

}  // namespace quorlin
