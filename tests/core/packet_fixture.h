#pragma once
// A context whose ports are open in-memory ports, and the decoding of what a
// builder sent back into packets through the receive-side routines.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "seams/clock.h"
#include "seams/memory_serial_port.h"
#include "seams/scripted_prompter.h"
#include "state/context.h"
#include "wire/framing.h"

namespace quorlin {

class PacketFixture : public ::testing::Test {
 protected:
  PacketFixture() {
    for (int i = 0; i < kChannelCount; ++i) {
      std::string error;
      Port(i).Open(error);
    }
    ctx->random.Seed(1234);
  }

  MemorySerialPort& Port(int channel) { return static_cast<MemorySerialPort&>(*ctx->ports[channel]); }

  // Every packet the channel sent since the last call, unescaped, check
  // included. Each frame must decode and pass the packet check.
  std::vector<std::vector<uint8_t>> SentPackets(int channel) {
    const std::vector<uint8_t> sent = Port(channel).TakeSent();
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> raw(MaxFrameSize(kPacketBufSize));
    std::vector<uint8_t> packet(kPacketBufSize);
    size_t pos = 0;
    size_t rawLength = 0;
    while (ExtractFrame(sent, pos, raw, rawLength)) {
      const DecodeResult decoded = DecodeFrame(std::span(raw).first(rawLength), packet);
      EXPECT_EQ(decoded.Result, kResultOk);
      const std::span<const uint8_t> bytes(packet.data(), decoded.Length);
      EXPECT_EQ(CheckPacket(bytes), kResultOk);
      packets.emplace_back(bytes.begin(), bytes.end());
    }
    return packets;
  }

  // The one packet the channel sent.
  std::vector<uint8_t> SentPacket(int channel) {
    auto packets = SentPackets(channel);
    EXPECT_EQ(packets.size(), 1u);
    return packets.empty() ? std::vector<uint8_t>{} : packets.front();
  }

  ScriptedPrompter prompter;
  FixedClock clock;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
};

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
  if (offset + count > bytes.size()) return {};
  return {bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + count)};
}

}  // namespace quorlin
