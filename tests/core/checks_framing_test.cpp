/*
 * Exercises the wire checks and framing. Crc16 and AccSum run over an inclusive index range, and
 * the plain forms give 0 for a bad range where Crc16Of and AccSumOf give nullopt. EncodeFrame
 * wraps a packet in 0xC0 delimiters, escapes bytes, and adds a run of 0xFF. DrainStream cuts
 * delimited frames out of a byte stream and keeps the rest, and DecodeFrame unescapes a frame into
 * a packet buffer. CheckPacket reads a reply's status and check bytes. Encode and Drain hold the
 * buffer sizing and callback handling the tests share.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/checks.h"
#include "wire/framing.h"

namespace quorlin {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Crc16 and AccSum take an inclusive last index, so a whole buffer ends at size minus 1.
uint32_t Last(const std::vector<uint8_t>& v) {
  return static_cast<uint32_t>(v.size() - 1);
}

TEST(Crc16, WorkedValues) {
  struct Case {
    std::vector<uint8_t> data;
    uint16_t crc;
  };
  // One byte 0x61 gives 0x0061: from a zero register, the reference loop below leaves the byte
  // itself.
  const std::vector<Case> cases = {{{0x61}, 0x0061},
                                   {{0x61, 0x62}, 0x4A40},
                                   {Bytes("abc"), 0x2543},
                                   {Bytes("123456789"), 0x1D8F},
                                   {{0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00, 0x00}, 0x02CD}};
  for (const auto& c : cases) EXPECT_EQ(Crc16(c.data, 0, Last(c.data)), c.crc);
}

TEST(Crc16, LongInputMatchesOneByteAtATime) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  uint16_t c = 0;
  // Reference register: shifted right by one, xored with the byte, and with 0x4A12 folded in when
  // the bit shifted out was 1.
  for (uint8_t b : data) c = static_cast<uint16_t>(((c >> 1) ^ b ^ ((c & 1) ? 0x4A12 : 0)) & 0xFFFF);
  EXPECT_EQ(Crc16(data, 0, Last(data)), c);
}

TEST(AccSum, ValuesAndBadRanges) {
  const auto abc = Bytes("abc");
  // 0x61 + 0x62 + 0x63 = 0x126.
  EXPECT_EQ(AccSum(abc, 0, 2), 0x126u);
  // A start after the end, or an end past the last index, makes the plain forms return 0, which
  // looks the same as a real sum of 0.
  EXPECT_EQ(AccSum(abc, 2, 1), 0u);
  EXPECT_EQ(Crc16(abc, 2, 1), 0u);
  EXPECT_EQ(AccSum(abc, 0, 3), 0u);  // past the end of the buffer
  EXPECT_EQ(Crc16(abc, 0, 0x1000000), 0u);
  // The checked forms tell an invalid range from a sum of 0.
  EXPECT_EQ(AccSumOf(abc, 0, 2), 0x126u);
  // A single zero byte really sums to 0, so the checked form returns 0 and not nullopt.
  EXPECT_EQ(Crc16Of(std::vector<uint8_t>{0}, 0, 0), 0u);
  EXPECT_EQ(Crc16Of(abc, 2, 1), std::nullopt);
  EXPECT_EQ(AccSumOf(abc, 0, 3), std::nullopt);
  EXPECT_EQ(Crc16Of(abc, 0x1000000, 0x1000000), std::nullopt);
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& packet) {
  // MaxFrameSize is the room needed for this packet length; EncodeFrame returns the bytes it used,
  // which trims the vector.
  std::vector<uint8_t> out(MaxFrameSize(packet.size()));
  out.resize(EncodeFrame(packet, out));
  return out;
}

TEST(EncodeFrame, EscapesOnlyDelimiterAndEscape) {
  // 0xC0 becomes DB DC and 0xDB becomes DB DD; after the closing 0xC0 come five 0xFF bytes.
  EXPECT_EQ(Encode({0x01, 0xC0, 0xDB, 0x02}), (std::vector<uint8_t>{0xC0, 0x01, 0xDB, 0xDC, 0xDB, 0xDD, 0x02,
                                                                    0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  // 0xDC and 0xDD pass unchanged because no 0xDB goes before them.
  EXPECT_EQ(Encode({0xDC, 0xDD, 0xFF}),
            (std::vector<uint8_t>{0xC0, 0xDC, 0xDD, 0xFF, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Encode({0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00, 0x00, 0xCD, 0x02}),
            (std::vector<uint8_t>{0xC0, 0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00, 0x00, 0xCD,
                                  0x02, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(EncodeFrame, RefusesAnOutputThatCouldOverflow) {
  std::vector<uint8_t> packet(10, 0xC0);
  // Ten delimiters all need escaping; one byte short of MaxFrameSize gets 0 back, not a partly
  // written frame.
  std::vector<uint8_t> out(MaxFrameSize(10) - 1);
  EXPECT_EQ(EncodeFrame(packet, out), 0u);
}

struct DrainOutcome {
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> left;
};

DrainOutcome Drain(std::vector<uint8_t> stream, size_t scratchSize = 64) {
  DrainOutcome outcome;
  std::vector<uint8_t> scratch(scratchSize);
  size_t left = DrainStream(stream, stream.size(), scratch, [&](std::span<const uint8_t> frame) {
    outcome.frames.emplace_back(frame.begin(), frame.end());
  });
  // DrainStream moves the unconsumed bytes to the front of the stream and returns their count, so
  // only that prefix is kept.
  outcome.left.assign(stream.begin(), stream.begin() + static_cast<long>(left));
  return outcome;
}

TEST(DrainStream, CutsFramesAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> left;
  };
  // Bytes between frames are dropped once a later frame is complete but kept while the frame after
  // them is unfinished; a closing 0xC0 never also opens the next frame.
  const std::vector<Case> cases = {
      {"frame then unfinished frame",
       {0xFF, 0xFF, 0xC0, 1, 2, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0, 7, 8},
       {{0xC0, 1, 2, 0xC0}},
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0, 7, 8}},
      {"run of delimiters opens one frame", {0xC0, 0xC0, 0xC0, 1, 2, 0xC0}, {{0xC0, 1, 2, 0xC0}}, {}},
      {"no delimiter keeps everything", {1, 2, 3}, {}, {1, 2, 3}},
      {"two frames and a half",
       {0xC0, 1, 0xC0, 0xFF, 0xC0, 2, 0xC0, 0xC0, 3},
       {{0xC0, 1, 0xC0}, {0xC0, 2, 0xC0}},
       {0xC0, 3}},
  };
  for (const auto& c : cases) {
    const DrainOutcome outcome = Drain(c.stream);
    EXPECT_EQ(outcome.frames, c.frames) << c.name;
    EXPECT_EQ(outcome.left, c.left) << c.name;
  }
}

TEST(DrainStream, OversizedFrameIsCutShortAndFailsToDecode) {
  std::vector<uint8_t> stream{0xC0};
  stream.insert(stream.end(), 100, 0x11);
  stream.push_back(0xC0);
  // With a 16-byte scratch the 102-byte frame comes out cut to 16 bytes, and that cut frame does
  // not decode.
  const DrainOutcome outcome = Drain(stream, 16);
  ASSERT_EQ(outcome.frames.size(), 1u);
  EXPECT_EQ(outcome.frames[0].size(), 16u);
  std::vector<uint8_t> packet(64);
  EXPECT_EQ(DecodeFrame(outcome.frames[0], packet).Result, kResultFrameError);
}

TEST(DecodeFrame, Cases) {
  struct Case {
    const char* name;
    std::vector<uint8_t> raw;
    uint8_t result;
    std::vector<uint8_t> packet;
  };
  // Seven bytes between delimiters is a frame error, while eight decode.
  const std::vector<Case> cases = {
      {"plain", {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xC0}, kResultOk, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"escapes",
       {0xC0, 0xDB, 0xDC, 0xDB, 0xDD, 3, 4, 5, 6, 7, 8, 0xC0},
       kResultOk,
       {0xC0, 0xDB, 3, 4, 5, 6, 7, 8}},
      {"double opening delimiter",
       {0xC0, 0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xC0},
       kResultOk,
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"escape before closing delimiter is dropped",
       {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 0xDB, 0xC0},
       kResultOk,
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"bad escape", {0xC0, 0xDB, 0x41, 1, 2, 3, 4, 5, 6, 7, 0xC0}, kResultFrameError, {}},
      {"seven bytes", {0xC0, 1, 2, 3, 4, 5, 6, 7, 0xC0}, kResultFrameError, {}},
      {"no closing delimiter", {0xC0, 1, 2, 3, 4, 5, 6, 7, 8}, kResultFrameError, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> packet(64);
    const DecodeResult r = DecodeFrame(c.raw, packet);
    EXPECT_EQ(r.Result, c.result) << c.name;
    if (c.result == kResultOk) {
      packet.resize(r.Length);
      EXPECT_EQ(packet, c.packet) << c.name;
    }
  }
}

TEST(DecodeFrame, NeverWritesPastThePacketBuffer) {
  std::vector<uint8_t> raw{0xC0};
  raw.insert(raw.end(), 40, 0x22);
  raw.push_back(0xC0);
  // Forty data bytes into a 20-byte packet buffer must fail and not overrun it.
  std::vector<uint8_t> packet(20);
  EXPECT_EQ(DecodeFrame(raw, packet).Result, kResultFrameError);
}

// Builds a nine-byte reply with the length low byte first at bytes 6 and 7 and the status at byte
// 8, then appends its Crc16 low byte first; goodCheck false flips the lowest bit of the check's
// high byte.
std::vector<uint8_t> Reply(uint16_t length, uint8_t byte8, bool goodCheck) {
  std::vector<uint8_t> p{
      0x31, 0, 0, 13, 0, 0, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), byte8};
  const uint16_t c = Crc16(p, 0, Last(p));
  p.push_back(static_cast<uint8_t>(c));
  p.push_back(static_cast<uint8_t>((c >> 8) ^ (goodCheck ? 0 : 1)));
  return p;
}

TEST(CheckPacket, StatusDataAndCheck) {
  // A bad check comes before the status; lengths 0 to 2 return byte 8, while 3 or more give
  // kResultOk whatever byte 8 holds.
  EXPECT_EQ(CheckPacket(Reply(1, 0x06, false)), kResultPacketCheckError);
  for (uint16_t length : {0, 1, 2}) EXPECT_EQ(CheckPacket(Reply(length, 0x37, true)), 0x37);
  EXPECT_EQ(CheckPacket(Reply(3, 0x37, true)), kResultOk);
  EXPECT_EQ(CheckPacket(Reply(4096, 0x99, true)), kResultOk);
}

}  // namespace
}  // namespace quorlin
