#include <gtest/gtest.h>

#include "app/port_events.h"
#include "link/channels.h"
#include "link/command_packets.h"
#include "link/port_discovery.h"
#include "link_test_support.h"

namespace quorlin {
namespace {

using namespace testing_support;

class ReceivePathTest : public ::testing::Test, protected LinkContext {
 protected:
  void SetUp() override {
    ctx.later.DispatchResponse = [this](Context&, int channel, std::span<const uint8_t> raw) {
      dispatched.push_back({channel, Bytes(raw.begin(), raw.end())});
    };
  }
  void Receive(int channel, const Bytes& bytes) { OnReceiveData(ctx, channel, bytes); }
  Bytes Held(int channel) const {
    const Channel& ch = ctx.channels[channel];
    return Bytes(ch.RxBuf.begin(), ch.RxBuf.begin() + ch.RxCount);
  }

  struct Dispatched {
    int channel;
    Bytes raw;
  };
  std::vector<Dispatched> dispatched;
};

Bytes RawOf(const Bytes& frame) {
  return Bytes(frame.begin(), frame.end() - kFramePadding);
}

TEST_F(ReceivePathTest, FramesAreHandedOnWhenCompleteWhateverTheChunking) {
  const Bytes a = Framed(Reply(0x93, {0x06, 0}));
  const Bytes b = Framed(Reply(0x95, {0x00, 0}));
  const Bytes c = Framed(Reply(0x9B, Bytes(40, 0xC0)));
  const Bytes stream = Concat({a, b, c});
  struct Case {
    const char* name;
    std::vector<size_t> cuts;  // chunk boundaries in stream
  };
  const std::vector<Case> cases = {
      {"one chunk", {}},
      {"every byte alone",
       [&] {
         std::vector<size_t> all;
         for (size_t i = 1; i < stream.size(); ++i) all.push_back(i);
         return all;
       }()},
      {"split inside an escape", {a.size() + b.size() + 10}},
      {"split on delimiters", {1, a.size() - kFramePadding - 1, a.size() + 1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    dispatched.clear();
    ctx.channels[4].Connected = 1;
    size_t from = 0;
    std::vector<size_t> cuts = test.cuts;
    cuts.push_back(stream.size());
    for (size_t cut : cuts) {
      Receive(4, Bytes(stream.begin() + from, stream.begin() + cut));
      from = cut;
    }
    ASSERT_EQ(dispatched.size(), 3u);
    EXPECT_EQ(dispatched[0].raw, RawOf(a));
    EXPECT_EQ(dispatched[1].raw, RawOf(b));
    EXPECT_EQ(dispatched[2].raw, RawOf(c));
    EXPECT_EQ(dispatched[2].channel, 4);
    EXPECT_EQ(Held(4), Bytes(kFramePadding, 0xFF));  // the padding waits for the next frame
    ctx.channels[4].RxCount = 0;
  }
}

TEST_F(ReceivePathTest, TwoFramesAndAHalfKeepTheHalfAtTheFront) {
  ctx.channels[0].Connected = 1;
  const Bytes a = Framed(Reply(1, {6, 0}));
  const Bytes b = Framed(Reply(2, {6, 0}));
  const Bytes c = Framed(Reply(3, {6, 0}));
  const Bytes half(c.begin(), c.begin() + 7);
  Receive(0, Concat({a, b, half}));
  ASSERT_EQ(dispatched.size(), 2u);
  EXPECT_EQ(Held(0), Concat({Bytes(kFramePadding, 0xFF), half}));
  Receive(0, Bytes(c.begin() + 7, c.end()));
  ASSERT_EQ(dispatched.size(), 3u);
  EXPECT_EQ(dispatched[2].raw, RawOf(c));
}

TEST_F(ReceivePathTest, ARunOfDelimitersOpensOneFrame) {
  ctx.channels[0].Connected = 1;
  const Bytes frame = Framed(Reply(1, {6, 0}));
  Receive(0, Concat({{0xC0, 0xC0, 0xC0}, Bytes(frame.begin() + 1, frame.end())}));
  ASSERT_EQ(dispatched.size(), 1u);
  EXPECT_EQ(dispatched[0].raw, RawOf(frame));
}

TEST_F(ReceivePathTest, EveryChunkRestartsTheTimeout) {
  ctx.channels[2].TimeoutTicks = 17;
  Receive(2, {0x12, 0x34});
  EXPECT_EQ(ctx.channels[2].TimeoutTicks, 1000);
  ctx.channels[2].TimeoutTicks = 3;
  Receive(2, {});
  EXPECT_EQ(ctx.channels[2].TimeoutTicks, 1000);
  EXPECT_TRUE(dispatched.empty());
}

TEST_F(ReceivePathTest, AnIdentityReplyConnectsAndTheNextFrameOfTheChunkGoesToResponseHandling) {
  const Bytes identity = Framed(IdentityPacket("Quorlin V1.0"));
  const Bytes reply = Framed(Reply(0x8A, {6, 0}));
  Receive(1, Concat({identity, reply}));
  EXPECT_EQ(ctx.channels[1].Connected, 1);
  ASSERT_EQ(dispatched.size(), 1u);
  EXPECT_EQ(dispatched[0].raw, RawOf(reply));
}

TEST_F(ReceivePathTest, AReplyFullOfDelimitersArrivesWhole) {
  ctx.channels[0].Connected = 1;
  const Bytes packet = Reply(0x9B, Bytes(4096, 0xC0));  // every payload byte escaped
  const Bytes frame = Framed(packet);
  ASSERT_GT(frame.size(), 8192u);
  for (size_t at = 0; at < frame.size(); at += kRxChunkMax)
    Receive(0, Bytes(frame.begin() + at, frame.begin() + std::min(frame.size(), at + kRxChunkMax)));
  ASSERT_EQ(dispatched.size(), 1u);
  const DecodeResult decoded = DecodeFrame(dispatched[0].raw, ctx.channels[0].PacketBuf);
  ASSERT_EQ(decoded.Result, kResultOk);
  EXPECT_EQ(Bytes(ctx.channels[0].PacketBuf.begin(), ctx.channels[0].PacketBuf.begin() + decoded.Length),
            packet);
  EXPECT_EQ(ctx.channels[0].RxDroppedBytes, 0u);
}

TEST_F(ReceivePathTest, BytesThatCanNeverFitAreDroppedAndCountedAndTheStreamRecovers) {
  ctx.channels[3].Connected = 1;
  const Bytes good = Framed(Reply(1, {6, 0}));
  struct Case {
    const char* name;
    Bytes flood;
  };
  const std::vector<Case> cases = {
      {"noise without a delimiter", Bytes(3 * kRxBufSize + 5, 0x55)},
      {"a frame that never closes", Concat({{0xC0}, Bytes(2 * kRxBufSize, 0x55)})},
      {"noise, then an unfinished frame", Concat({Bytes(kRxBufSize - 100, 0x55), {0xC0}, Bytes(500, 0x66)})},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    dispatched.clear();
    ctx.channels[3].RxCount = 0;
    ctx.channels[3].RxDroppedBytes = 0;
    for (size_t at = 0; at < test.flood.size(); at += 1500)
      Receive(3, Bytes(test.flood.begin() + at, test.flood.begin() + std::min(test.flood.size(), at + 1500)));
    EXPECT_LE(ctx.channels[3].RxCount, kRxBufSize);
    EXPECT_GT(ctx.channels[3].RxDroppedBytes, 0u);
    // An unfinished frame still held is closed by the next delimiter and
    // fails to decode; the frame after it arrives intact.
    Receive(3, Concat({{0xC0}, good}));
    ASSERT_FALSE(dispatched.empty());
    EXPECT_EQ(DecodeFrame(dispatched.back().raw, ctx.channels[3].PacketBuf).Result, kResultOk);
  }
}

TEST_F(ReceivePathTest, AChunkLargerThanTheBufferIsTakenInPieces) {
  ctx.channels[0].Connected = 1;
  Bytes stream;
  const Bytes frame = Framed(Reply(0x9B, Bytes(4096, 0x11)));
  while (stream.size() < 3 * kRxBufSize) stream = Concat({stream, frame});
  Receive(0, stream);
  EXPECT_EQ(dispatched.size(), stream.size() / frame.size());
  EXPECT_EQ(ctx.channels[0].RxDroppedBytes, 0u);
}

TEST_F(ReceivePathTest, AHandlerThatReentersTheReceivePathLosesNoFrame) {
  // A box in a handler runs a nested event loop, which delivers more bytes
  // of the same channel before the handler returns.
  ctx.channels[0].Connected = 1;
  const Bytes f1 = Framed(Reply(1, {6, 0}));
  const Bytes f2 = Framed(Reply(2, {6, 0}));
  const Bytes f3 = Framed(Reply(3, {6, 0}));
  const Bytes f4 = Framed(Reply(4, {6, 0}));
  bool nested = false;
  ctx.later.DispatchResponse = [&](Context& c, int channel, std::span<const uint8_t> raw) {
    const Bytes before(raw.begin(), raw.end());
    if (!nested) {
      nested = true;
      OnReceiveData(c, channel, Concat({f3, Bytes(f4.begin(), f4.begin() + 4)}));
    }
    // The frame this handler holds is still whole after the nested delivery,
    // and no other frame was handed on meanwhile.
    EXPECT_EQ(Bytes(raw.begin(), raw.end()), before);
    dispatched.push_back({channel, before});
  };
  Receive(0, Concat({f1, f2}));
  Receive(0, Bytes(f4.begin() + 4, f4.end()));
  ASSERT_EQ(dispatched.size(), 4u);
  EXPECT_EQ(dispatched[0].raw, RawOf(f1));
  EXPECT_EQ(dispatched[1].raw, RawOf(f2));
  EXPECT_EQ(dispatched[2].raw, RawOf(f3));
  EXPECT_EQ(dispatched[3].raw, RawOf(f4));
}

TEST_F(ReceivePathTest, AReceiveErrorDropsTheBytesAndStopsTiming) {
  Channel& ch = ctx.channels[5];
  ch.Connected = 1;
  ch.Busy = 1;
  ch.StepState = 23;
  ctx.controls.Gauges[5].Position = 40;
  const Bytes frame = Framed(Reply(1, {6, 0}));
  Receive(5, Bytes(frame.begin(), frame.begin() + 6));
  OnReceiveError(ctx, 5, 0x4);
  EXPECT_EQ(ch.RxCount, 0);
  EXPECT_EQ(ch.Busy, 0);
  EXPECT_EQ(ch.StepState, 23);
  EXPECT_EQ(ctx.controls.Gauges[5].Position, 40);
  Receive(5, Bytes(frame.begin() + 6, frame.end()));
  EXPECT_TRUE(dispatched.empty());  // the torn remainder is not a frame
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ReceivePathTest, HangUpClosesUnlinksAndShrinksThePortList) {
  struct Case {
    const char* name;
    int entries;
    int channel;
    std::vector<std::string> listAfter;
    std::string textAfter;
  };
  const std::vector<Case> cases = {
      {"middle entry", 3, 1, {"P0", "P2"}, "P2"},
      {"channel beyond the list", 2, 2, {"P0", "P1"}, "P1"},
      {"last entry", 1, 0, {}, "请连接设备......"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ComboBox& box = ctx.controls.ComboBoxCOM;
    box.Items.clear();
    for (int i = 0; i < test.entries; ++i) box.Items.push_back("P" + std::to_string(i));
    box.ItemIndex = test.entries - 1;
    box.Text = box.Items.back();
    ctx.state.ChannelCount = static_cast<uint8_t>(test.entries);
    OpenPort(test.channel);
    Channel& ch = ctx.channels[test.channel];
    ch.Connected = 1;
    ch.Busy = 1;
    ch.StepState = 25;
    OnRequestHangup(ctx, test.channel);
    EXPECT_FALSE(ch.Port->IsOpen());
    EXPECT_EQ(ch.Connected, 0);
    EXPECT_EQ(ch.Busy, 1);  // the running step ends through its time-out
    EXPECT_EQ(ch.StepState, 25);
    EXPECT_EQ(box.Items, test.listAfter);
    EXPECT_EQ(box.Text, test.textAfter);
    EXPECT_EQ(ctx.state.ChannelCount, test.entries);
  }
}

TEST_F(ReceivePathTest, ResetGoesToConnectedChannelsOfTheListOnly) {
  ctx.state.ChannelCount = 2;
  for (int k : {0, 1, 2}) OpenPort(k);
  ctx.channels[0].Connected = 1;
  ctx.channels[2].Connected = 1;
  ResetProgXClick(ctx);
  const Bytes resetFrame = {0xC0, 0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00,
                            0x00, 0xCD, 0x02, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Port(0).TakeSent(), resetFrame);
  EXPECT_TRUE(Port(1).TakeSent().empty());
  EXPECT_TRUE(Port(2).TakeSent().empty());
}

TEST_F(ReceivePathTest, DisconnectClosesThePortsButKeepsTheChannelsLinked) {
  for (int k : {0, 3}) {
    OpenPort(k);
    ctx.channels[k].Connected = 1;
  }
  OpenComXClick(ctx);
  for (int k : {0, 3}) {
    EXPECT_FALSE(Port(k).IsOpen());
    EXPECT_EQ(ctx.channels[k].Connected, 1);
  }
  // A later command is dropped, so its step can only end by time-out.
  EXPECT_FALSE(ResetProgrammer(ctx, 0));
  EXPECT_TRUE(Port(0).TakeSent().empty());
}

TEST_F(ReceivePathTest, ArmAndFinishDriveTheChannelAndItsGauge) {
  Channel& ch = ctx.channels[6];
  Gauge& gauge = ctx.controls.Gauges[6];
  ch.BlockIndex = 12;
  ArmChannel(ctx, 6, 1500, 64);
  EXPECT_EQ(ch.Busy, 1);
  EXPECT_EQ(ch.TimeoutTicks, 1500);
  EXPECT_EQ(ch.TimedProgress, 1);
  EXPECT_EQ(ch.BlockIndex, 0);
  EXPECT_EQ(ch.BlockTotal, 64);
  EXPECT_EQ(gauge.MaxValue, 1500);
  EXPECT_EQ(gauge.Position, 2);
  ArmChannel(ctx, 6, 0, 64);
  EXPECT_EQ(ch.TimeoutTicks, 500);
  EXPECT_EQ(ch.TimedProgress, 0);
  EXPECT_EQ(gauge.MaxValue, 64);
  ch.StepState = 23;
  FinishChannel(ctx, 6, true);
  EXPECT_EQ(ch.Busy, 0);
  EXPECT_EQ(ch.StepState, kStepIdle);
  EXPECT_EQ(ch.TimeoutTicks, 0);
  EXPECT_EQ(gauge.Colour, GaugeColour::Red);
  EXPECT_EQ(gauge.Position, 64);
  ArmChannel(ctx, 6, 0, 64);
  EXPECT_EQ(gauge.Colour, GaugeColour::Blue);
  FinishChannel(ctx, 6, false);
  EXPECT_EQ(gauge.Colour, GaugeColour::Blue);
}

TEST_F(ReceivePathTest, AChannelOutsideTheTenIsIgnored) {
  for (int channel : {-1, kChannelCount}) {
    OnReceiveData(ctx, channel, Bytes{0xC0, 1, 0xC0});
    OnReceiveError(ctx, channel, 1);
    OnRequestHangup(ctx, channel);
  }
  EXPECT_TRUE(dispatched.empty());
}

}  // namespace
}  // namespace quorlin
