#pragma once
// A headless context with in-memory ports, and small frame builders for the
// channel and discovery tests.

#include <cstdint>
#include <string>
#include <vector>

#include "seams/clock.h"
#include "seams/memory_serial_port.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"
#include "test_context.h"
#include "wire/checks.h"
#include "wire/framing.h"

namespace quorlin::testing_support {

using Bytes = std::vector<uint8_t>;

struct LinkContext : testing::TestContext {
  MemorySerialPort& Port(int channel) { return static_cast<MemorySerialPort&>(*ctx.ports[channel]); }
  void OpenPort(int channel) {
    std::string error;
    Port(channel).Open(error);
  }
  std::vector<std::string> Lines() const { return ctx.panel.Lines(); }
};

inline Bytes Framed(const Bytes& packet) {
  Bytes out(MaxFrameSize(packet.size()));
  out.resize(EncodeFrame(packet, out));
  return out;
}

// A checked reply: code, length field, payload, Crc16.
inline Bytes Reply(uint8_t code, const Bytes& payload) {
  Bytes packet(8 + payload.size(), 0);
  packet[0] = code;
  packet[3] = 13;
  packet[6] = static_cast<uint8_t>(payload.size() & 0xFF);
  packet[7] = static_cast<uint8_t>(payload.size() >> 8);
  std::copy(payload.begin(), payload.end(), packet.begin() + 8);
  const uint16_t check = Crc16(packet, 0, static_cast<uint32_t>(packet.size() - 1));
  packet.push_back(static_cast<uint8_t>(check & 0xFF));
  packet.push_back(static_cast<uint8_t>(check >> 8));
  return packet;
}

// A progress report: FD, phase, run result, progress and total (both 0),
// the check byte that makes the eight add up to 0, then any tail bytes.
inline Bytes ProgressReport(uint8_t phase, const Bytes& tail = {}, uint8_t runResult = 0) {
  Bytes packet = {0xFD, phase, runResult, 0, 0, 0, 0, 0};
  uint8_t sum = 0;
  for (uint8_t b : packet) sum = static_cast<uint8_t>(sum + b);
  packet[7] = static_cast<uint8_t>(0x100 - sum);
  packet.insert(packet.end(), tail.begin(), tail.end());
  return packet;
}

// An identity reply packet carrying text, with the stated length n.
inline Bytes IdentityPacket(const std::string& text, size_t statedLength) {
  Bytes packet(28 + text.size() + 1, 0);
  packet[0] = 0xA3;
  packet[1] = 0xA5;
  packet[2] = 0x35;
  packet[6] = static_cast<uint8_t>(statedLength & 0xFF);
  packet[7] = static_cast<uint8_t>(statedLength >> 8);
  std::copy(text.begin(), text.end(), packet.begin() + 28);
  return packet;
}
inline Bytes IdentityPacket(const std::string& text) {
  return IdentityPacket(text, text.size());
}

// The raw frame of a packet: the frame without its padding.
inline Bytes RawFrame(const Bytes& packet) {
  Bytes frame = Framed(packet);
  frame.resize(frame.size() - kFramePadding);
  return frame;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace quorlin::testing_support
