#pragma once
// The PC side of one programmer: its port, buffers, step state and counters.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "seams/serial_port.h"
#include "state/chip_attempt.h"
#include "state/online_serial.h"
#include "state/step_codes.h"
#include "wire/framing.h"

namespace quorlin {

inline constexpr int kChannelCount = 10;
inline constexpr size_t kPacketBufSize = 8192;
// Sized for the worst case, every byte of the largest packet escaped.
inline constexpr size_t kTxFrameBufSize = MaxFrameSize(kPacketBufSize);
// A received raw frame is as large as the largest packet fully escaped, so a
// reply full of 0xC0 bytes (a read-back of such flash) still arrives whole.
inline constexpr size_t kFrameBufSize = MaxFrameSize(kPacketBufSize) - kFramePadding;
// The serial adapter delivers at most this many bytes per receive event.
inline constexpr size_t kRxChunkMax = 2048;
// Room for the largest raw frame still being received plus one more chunk.
inline constexpr size_t kRxBufSize = kFrameBufSize + kRxChunkMax;
static_assert(kRxBufSize <= 0xFFFF, "RxCount is 16 bits");
inline constexpr size_t kRxPendingMax = 65536;
inline constexpr StepCode kStepIdle = StepCode::Idle;

// True for a channel index 0 to 9.
constexpr bool ValidChannel(int channel) {
  return channel >= 0 && channel < kChannelCount;
}

struct Channel {
  SerialPort* Port = nullptr;  // owned by the context; bound at channel set-up
  std::array<uint8_t, kRxBufSize> RxBuf{};
  uint16_t RxCount = 0;
  // Start of the bytes not yet cut into frames; non-zero only while frames
  // are being handed on, kept here so a handler that resets the channel (a
  // receive error, a hang-up) leaves the cutting loop a consistent buffer.
  uint16_t RxHead = 0;
  // Bytes dropped because they could never become a frame that fits, or
  // because they arrived while a handler held the channel and Pending was full.
  uint32_t RxDroppedBytes = 0;
  // Set while frames are being handed on. Bytes that a nested event loop
  // delivers meanwhile wait in Pending (at most kRxPendingMax) and are cut
  // after the current chunk, so handlers never overlap and FrameBuf and
  // PacketBuf stay as the running handler left them.
  uint8_t Delivering = 0;
  std::vector<uint8_t> Pending;
  std::array<uint8_t, kFrameBufSize> FrameBuf{};
  std::array<uint8_t, kPacketBufSize> PacketBuf{};
  std::array<uint8_t, kTxFrameBufSize> TxFrameBuf{};
  uint16_t TimeoutTicks = 0;
  StepCode StepState = kStepIdle;
  // Code and parameter word of the last command sent: a reply must carry
  // them to answer the step that waits (a late reply of an ended step does not).
  uint8_t AwaitedCode = 0;
  uint16_t AwaitedParameter = 0;
  uint8_t Connected = 0;
  // Answered the last search with the expected model (an upgrade's Connected
  // does not count): the channels DevicesFound counts.
  uint8_t ProgrammerFound = 0;
  uint8_t Busy = 0;
  uint8_t TimedProgress = 0;
  uint16_t BlockIndex = 0;
  uint16_t BlockTotal = 0;
  uint8_t AutoSequence = 0;
  // The serial number of this channel's automatic run; inactive for any other chain.
  OnlineSerial Serial;
  int32_t OkCount = 0;
  int32_t NgCount = 0;
  // The code of the last result line posted for this channel; -1 for none
  // since a front end last cleared it.
  int16_t LastResultCode = -1;
  // The programmer's latest standalone download ended good; DownloadsDone
  // counts the channels with this set.
  uint8_t DownloadGood = 0;
  // The first firmware block whose reply carried a failure, and its result;
  // FirmwareFailedResult is 0 while every block was taken.
  uint16_t FirmwareFailedBlock = 0;
  uint8_t FirmwareFailedResult = 0;
  // How this slot's programmer is known again when it comes back, learnt by
  // the search: the link its port was named by (a socket's or an adapter's
  // stable name), else its adapter's USB serial number (empty: not known).
  std::string SlotLink;
  std::string UsbSerial;
  // The identity text this slot's programmer answered the search with.
  std::string Identity;
  // The production record of the chip being worked on and of the numbers
  // held for standalone programming.
  ChipAttempt Attempt;
  StandaloneNumbers Standalone;
  uint8_t AwaitingReplug = 0;   // lost or not there at the search: looked for every second
  uint8_t Replugged = 0;        // opened again, its identity reply awaited
  uint8_t FoundBeforeLoss = 0;  // DevicesFound counts it already
  uint8_t ReplugSettleTicks = 0;
};

// Every programmer's channel, indexed 0 to 9.
using ChannelTable = std::array<Channel, kChannelCount>;
// The channels' serial ports, owned in channel order.
using PortSet = std::array<std::unique_ptr<SerialPort>, kChannelCount>;

}  // namespace quorlin
