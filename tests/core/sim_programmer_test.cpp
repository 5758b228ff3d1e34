/*
 * Exercises the simulated programmer at the byte level, with no PC-side builders involved. A
 * transmit hook appends everything the programmer sends to `sent`. Packets() unframes and decodes
 * that buffer and then clears it, so each check sees only the replies since the last call.
 * Requests are either framed by hand or built from `Reply` and `Framed`. Fault tests create their
 * own programmers so that each case starts with zero frames counted.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "link_test_support.h"
#include "sim_programmer.h"
#include "wire/framing.h"

namespace quorlin {
namespace {

using namespace testing_support;

class SimProgrammerTest : public ::testing::Test {
 protected:
  // The hook is installed before any test body runs, so every reply, including a torn or half
  // frame, collects in `sent`.
  void SetUp() override {
    programmer.SetTransmit(
        [this](std::span<const uint8_t> bytes) { sent.insert(sent.end(), bytes.begin(), bytes.end()); });
  }
  // Every packet the programmer sent, decoded.
  std::vector<Bytes> Packets() {
    std::vector<Bytes> packets;
    Bytes frame(kFrameBufSize);
    Bytes packet(kPacketBufSize);
    // DrainStream calls back once for each complete frame in `sent`. Its return value is ignored
    // because each frame is checked inside the callback.
    std::ignore = DrainStream(sent, sent.size(), frame, [&](std::span<const uint8_t> raw) {
      const DecodeResult decoded = DecodeFrame(raw, packet);
      EXPECT_EQ(decoded.Result, kResultOk);
      // `decoded.Length` trims the fixed-size packet buffer down to the real packet.
      packets.emplace_back(packet.begin(), packet.begin() + decoded.Length);
    });
    sent.clear();
    return packets;
  }

  sim::Programmer programmer;
  Bytes sent;
};

// Builds a framed request for a command code with a two-byte zero payload. This is enough for the
// programmer to look the code up in its table.
Bytes Command(uint8_t code) {
  Bytes packet = Reply(code, {0, 0});
  return Framed(packet);
}

TEST_F(SimProgrammerTest, AnswersCommandsFromItsTable) {
  struct Case {
    const char* name;
    Bytes request;
    uint8_t status;
  };
  // Changing one byte of the framed request makes its check disagree. The programmer still
  // answers, but with kResultPacketCheckError.
  Bytes badCheck = Command(0x8A);
  badCheck[12] ^= 0x01;
  const std::vector<Case> cases = {
      {"reset", Framed({0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00, 0x00, 0xCD, 0x02}),
       kResultAcknowledge},
      {"unknown command", Command(0x42), kStatusUnknownCommand},
      {"bad check", badCheck, kResultPacketCheckError},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Sending one byte per Receive call shows that the receiver reassembles a frame however the
    // bytes are split.
    for (uint8_t b : test.request) programmer.Receive(std::span<const uint8_t>(&b, 1));  // any chunking
    const std::vector<Bytes> packets = Packets();
    ASSERT_EQ(packets.size(), 1u);
    // The reply's first byte echoes the command code, which in the framed request sits right after
    // the opening delimiter.
    EXPECT_EQ(packets[0][0], test.request[1]);
    EXPECT_EQ(CheckPacket(packets[0]), test.status);
  }
}

// A progress report is laid out as 0xFD, the phase, the result, two little-endian 16-bit values,
// and a last byte that makes all eight bytes sum to zero mod 256. Here the first seven add to 945,
// and 945 mod 256 = 0xB1, so byte 7 must be 0x4F.
TEST_F(SimProgrammerTest, ProgressReportsAddUpToZero) {
  programmer.SendProgress(0xF0, 0x06, 0x1234, 0xABCD);
  const std::vector<Bytes> packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  const Bytes& p = packets[0];
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 7), (Bytes{0xFD, 0xF0, 0x06, 0x34, 0x12, 0xCD, 0xAB}));
  uint8_t sum = 0;
  for (size_t i = 0; i < 8; ++i) sum = static_cast<uint8_t>(sum + p[i]);
  EXPECT_EQ(sum, 0);
}

// With no frame count given, each fault starts at once. Silent sends nothing. TornFrame opens a
// frame and never closes it. BadCheck keeps the reply but spoils its check.
TEST_F(SimProgrammerTest, FaultSwitches) {
  const Bytes identify = {0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF};
  programmer.SetFault(sim::Fault::Silent);
  programmer.Receive(identify);
  EXPECT_TRUE(sent.empty());

  programmer.SetFault(sim::Fault::TornFrame);
  programmer.Receive(identify);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 0xC0), 1);  // opened, never closed
  sent.clear();

  programmer.SetFault(sim::Fault::BadCheck);
  programmer.Receive(Command(0x8A));
  EXPECT_EQ(CheckPacket(Packets().at(0)), kResultPacketCheckError);

  programmer.SetFault(sim::Fault::None);
  // Vanish is separate from the fault switch: after it, neither replies nor progress reports go
  // out, even with the fault set to None.
  programmer.Vanish();
  programmer.Receive(identify);
  programmer.SendProgress(0x10, 0, 0, 0);
  EXPECT_TRUE(sent.empty());
}

// Text longer than kMaxModelTextLength is cut when it is set. The identify reply then carries
// exactly that many bytes, as the 16-bit length at bytes 6-7 shows.
TEST_F(SimProgrammerTest, ALongModelTextIsCutToOneFrame) {
  programmer.SetModelText(std::string(5000, 'Q'));
  EXPECT_EQ(programmer.ModelText().size(), sim::kMaxModelTextLength);
  programmer.Receive(Bytes{0xC0, 0xA3, 0xA5, 0x35, 0xC0});
  const std::vector<Bytes> packets = Packets();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0][6] | (packets[0][7] << 8), static_cast<int>(sim::kMaxModelTextLength));
}

}  // namespace
}  // namespace quorlin

namespace quorlin {
namespace {

using namespace testing_support;

// SetFault with a count of 2 answers the first two requests normally. `frameSize` comes from a
// healthy programmer's single identify reply. Over four requests, Silent and Vanish send only the
// two good frames. TornFrame adds two half frames of frameSize/2 bytes each. BadCheck changes
// bytes but not length, so it matches None at four frames.
TEST(SimProgrammerFaultTest, FaultsBeginAfterTheGivenFrameCount) {
  const Bytes identify = {0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF};
  sim::Programmer healthy;
  size_t frameSize = 0;
  // The hook assigns rather than appends, so `frameSize` holds the size of the one reply to one
  // identify.
  healthy.SetTransmit([&](std::span<const uint8_t> b) { frameSize = b.size(); });
  healthy.Receive(identify);
  struct Case {
    sim::Fault fault;
    size_t bytes;  // sent for four requests, the fault beginning with the third
  };
  for (const Case c : {Case{sim::Fault::Silent, 2 * frameSize}, Case{sim::Fault::Vanish, 2 * frameSize},
                       Case{sim::Fault::TornFrame, 2 * frameSize + 2 * (frameSize / 2)},
                       Case{sim::Fault::BadCheck, 4 * frameSize}, Case{sim::Fault::None, 4 * frameSize}}) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    sim::Programmer programmer;
    Bytes sent;
    programmer.SetTransmit([&](std::span<const uint8_t> b) { sent.insert(sent.end(), b.begin(), b.end()); });
    programmer.SetFault(c.fault, 2);
    for (int i = 0; i < 4; ++i) programmer.Receive(identify);
    EXPECT_EQ(sent.size(), c.bytes);
    EXPECT_EQ(programmer.Vanished(), c.fault == sim::Fault::Vanish);
  }
}

// FailStep makes the programmer answer a request for the chosen step with the given status instead
// of running it. The request here is command 0x93 with 128 zero bytes and byte 1 set to 0x07.
TEST(SimProgrammerFaultTest, AChosenStepAnswersTheChosenStatus) {
  sim::Programmer programmer;
  Bytes sent;
  programmer.SetTransmit([&](std::span<const uint8_t> b) { sent.insert(sent.end(), b.begin(), b.end()); });
  programmer.FailStep(sim::SimStep::Verify, 0x34);
  Bytes payload(128, 0);
  Bytes verify = Reply(0x93, payload);
  verify[1] = 0x07;
  // The check must be recomputed after byte 1 changes, over all but the last three bytes, and
  // stored little-endian in the last two. Otherwise the reply would be a packet check error, not
  // the forced 0x34.
  const uint16_t check = Crc16(verify, 0, static_cast<uint32_t>(verify.size() - 3));
  verify[verify.size() - 2] = static_cast<uint8_t>(check);
  verify[verify.size() - 1] = static_cast<uint8_t>(check >> 8);
  programmer.Receive(Framed(verify));
  Bytes frame(kFrameBufSize);
  Bytes packet(kPacketBufSize);
  int replies = 0;
  (void)DrainStream(sent, sent.size(), frame, [&](std::span<const uint8_t> raw) {
    const DecodeResult decoded = DecodeFrame(raw, packet);
    EXPECT_EQ(CheckPacket(std::span<const uint8_t>(packet.data(), decoded.Length)), 0x34);
    ++replies;
  });
  EXPECT_EQ(replies, 1);
}

}  // namespace
}  // namespace quorlin
