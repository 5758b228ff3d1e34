/*
 * Tests the receive path of a channel. OnReceiveData collects chunks in the channel's RxBuf,
 * splits 0xC0-delimited frames, decodes them into PacketBuf and hands each whole frame on.
 * OnReceiveError and OnRequestHangup end a running step. Results are read back through the panel
 * lines and the held bytes. The later tests cover the reset and disconnect commands and the
 * ArmChannel and FinishChannel pair, which set a channel's timeout and gauge.
 */
#include <gtest/gtest.h>

#include "app/port_events.h"
#include "link/command_packets.h"
#include "link/port_discovery.h"
#include "link_test_support.h"
#include "ops/port_search.h"
#include "ops/step_starters.h"
#include "state/step_codes.h"

namespace quorlin {
namespace {

using namespace testing_support;

// Frames of a connected channel go to response handling. These tests send
// progress reports, which it shows as a channel line whatever the step, so
// the panel tells which frames were handed on, in which order.
class ReceivePathTest : public ::testing::Test, protected LinkContext {
 protected:
  void Receive(int channel, const Bytes& bytes) { OnReceiveData(ctx, channel, bytes); }
  // The bytes still held in RxBuf, that is, the first RxCount of them.
  Bytes Held(int channel) const {
    const Channel& ch = ctx.channels[channel];
    return Bytes(ch.RxBuf.begin(), ch.RxBuf.begin() + ch.RxCount);
  }
  // The channel lines so far, without their time stamps.
  std::vector<std::string> Handed() const {
    std::vector<std::string> lines;
    // Cuts each line at its first " C", which drops the time stamp and keeps "Cn: text".
    for (const std::string& line : Lines()) lines.push_back(line.substr(line.find(" C") + 1));
    return lines;
  }
};

// Progress reports of distinct phases, and the line each one gives.
const Bytes kInit = Framed(ProgressReport(0x10));
const Bytes kBlank = Framed(ProgressReport(0x20));
const Bytes kErase = Framed(ProgressReport(0x30));
const Bytes kVerify = Framed(ProgressReport(0x70));
const char* const kInitLine = "Initial Programming Interface ....";
const char* const kBlankLine = "Chip Blank Checking....";
const char* const kEraseLine = "Do Chip Erasing....";
const char* const kVerifyLine = "Do Main Flash Verification....";

// Channels are counted from 0 here but shown from C1.
std::string On(int channel, const std::string& text) {
  return "C" + std::to_string(channel + 1) + ": " + text;
}

TEST_F(ReceivePathTest, FramesAreHandedOnWhenCompleteWhateverTheChunking) {
  const Bytes& a = kInit;
  const Bytes& b = kBlank;
  // The forty delimiter bytes in the payload must all be escaped, which gives escape pairs to
  // split.
  const Bytes c = Framed(ProgressReport(0x30, Bytes(40, 0xC0)));
  const Bytes stream = Concat({a, b, c});
  struct Case {
    const char* name;
    std::vector<size_t> cuts;  // chunk boundaries in stream
  };
  // The delimiter cuts fall just after a's opening delimiter, just before its closing one (a ends
  // with kFramePadding padding bytes) and just after b's opening delimiter.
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
    ctx.panel.Clear();
    ctx.channels[4].Connected = 1;
    size_t from = 0;
    std::vector<size_t> cuts = test.cuts;
    cuts.push_back(stream.size());
    for (size_t cut : cuts) {
      Receive(4, Bytes(stream.begin() + from, stream.begin() + cut));
      from = cut;
    }
    EXPECT_EQ(Handed(), (std::vector<std::string>{On(4, kInitLine), On(4, kBlankLine), On(4, kEraseLine)}));
    EXPECT_EQ(Held(4), Bytes(kFramePadding, 0xFF));  // the padding waits for the next frame
    // RxCount is cleared so that each case starts with an empty buffer.
    ctx.channels[4].RxCount = 0;
  }
}

TEST_F(ReceivePathTest, TwoFramesAndAHalfKeepTheHalfAtTheFront) {
  ctx.channels[0].Connected = 1;
  const Bytes half(kErase.begin(), kErase.begin() + 7);
  // After two whole frames, the unfinished third is kept behind the second frame's padding at the
  // front of the buffer, and the next chunk completes it.
  Receive(0, Concat({kInit, kBlank, half}));
  EXPECT_EQ(Handed().size(), 2u);
  EXPECT_EQ(Held(0), Concat({Bytes(kFramePadding, 0xFF), half}));
  Receive(0, Bytes(kErase.begin() + 7, kErase.end()));
  ASSERT_EQ(Handed().size(), 3u);
  EXPECT_EQ(Handed()[2], On(0, kEraseLine));
}

TEST_F(ReceivePathTest, ARunOfDelimitersOpensOneFrame) {
  ctx.channels[0].Connected = 1;
  // The empty frames between repeated delimiters are not handed on.
  Receive(0, Concat({{0xC0, 0xC0, 0xC0}, Bytes(kInit.begin() + 1, kInit.end())}));
  EXPECT_EQ(Handed(), (std::vector<std::string>{On(0, kInitLine)}));
}

TEST_F(ReceivePathTest, EveryChunkRestartsTheTimeout) {
  ctx.channels[2].TimeoutTicks = 17;
  // Any chunk, even an empty one on a channel that is not connected, sets TimeoutTicks back to
  // 1000 and logs nothing.
  Receive(2, {0x12, 0x34});
  EXPECT_EQ(ctx.channels[2].TimeoutTicks, 1000);
  ctx.channels[2].TimeoutTicks = 3;
  Receive(2, {});
  EXPECT_EQ(ctx.channels[2].TimeoutTicks, 1000);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ReceivePathTest, AnIdentityReplyConnectsAndTheNextFrameOfTheChunkGoesToResponseHandling) {
  const Bytes identity = Framed(IdentityPacket("Quorlin V1.0"));
  // Channel 1 starts unconnected. The identity frame connects it, and the frame after it in the
  // same chunk is already treated as a response.
  Receive(1, Concat({identity, kBlank}));
  EXPECT_EQ(ctx.channels[1].Connected, 1);
  ASSERT_FALSE(Handed().empty());
  EXPECT_EQ(Handed().back(), On(1, kBlankLine));
}

TEST_F(ReceivePathTest, AReplyFullOfDelimitersArrivesWhole) {
  ctx.channels[0].Connected = 1;
  const Bytes packet = ProgressReport(0x10, Bytes(4096, 0xC0));  // every tail byte escaped
  const Bytes frame = Framed(packet);
  // Each of the 4096 delimiters is escaped into two bytes, so the frame is over 8192 bytes. It
  // arrives in kRxChunkMax pieces and must still decode whole into PacketBuf with nothing dropped.
  ASSERT_GT(frame.size(), 8192u);
  for (size_t at = 0; at < frame.size(); at += kRxChunkMax)
    Receive(0, Bytes(frame.begin() + at, frame.begin() + std::min(frame.size(), at + kRxChunkMax)));
  EXPECT_EQ(Handed(), (std::vector<std::string>{On(0, kInitLine)}));
  EXPECT_EQ(Bytes(ctx.channels[0].PacketBuf.begin(), ctx.channels[0].PacketBuf.begin() + packet.size()),
            packet);
  EXPECT_EQ(ctx.channels[0].RxDroppedBytes, 0u);
}

TEST_F(ReceivePathTest, BytesThatCanNeverFitAreDroppedAndCountedAndTheStreamRecovers) {
  ctx.channels[3].Connected = 1;
  const Bytes& good = kVerify;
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
    ctx.panel.Clear();
    ctx.channels[3].RxCount = 0;
    ctx.channels[3].RxDroppedBytes = 0;
    // Fed 1500 bytes at a time. RxCount must never exceed kRxBufSize, and the bytes that cannot
    // fit are counted in RxDroppedBytes.
    for (size_t at = 0; at < test.flood.size(); at += 1500)
      Receive(3, Bytes(test.flood.begin() + at, test.flood.begin() + std::min(test.flood.size(), at + 1500)));
    EXPECT_LE(ctx.channels[3].RxCount, kRxBufSize);
    EXPECT_GT(ctx.channels[3].RxDroppedBytes, 0u);
    // An unfinished frame still held is closed by the next delimiter and
    // fails to decode; the frame after it arrives intact.
    Receive(3, Concat({{0xC0}, good}));
    ASSERT_FALSE(Handed().empty());
    EXPECT_EQ(Handed().back(), On(3, kVerifyLine));
  }
}

TEST_F(ReceivePathTest, AChunkLargerThanTheBufferIsTakenInPieces) {
  ctx.channels[0].Connected = 1;
  Bytes stream;
  // Each frame reports a finished good run.
  const Bytes frame = Framed(ProgressReport(0xF0, Bytes(4096, 0x11), 0x06));
  while (stream.size() < 3 * kRxBufSize) stream = Concat({stream, frame});
  // The stream holds only whole frames, so stream.size() / frame.size() is exact. Every frame must
  // raise OkCount once, even though the single chunk is over three buffers long.
  Receive(0, stream);
  EXPECT_EQ(static_cast<size_t>(ctx.channels[0].OkCount), stream.size() / frame.size());
  EXPECT_EQ(ctx.channels[0].RxDroppedBytes, 0u);
}

TEST_F(ReceivePathTest, AHandlerThatReentersTheReceivePathLosesNoFrame) {
  // A nested event loop inside a handler (here the beep of an acknowledged
  // lock-bit write) delivers more bytes of the same channel before the
  // handler returns.
  Channel& ch = ctx.channels[0];
  ch.Connected = 1;
  ch.Busy = 1;
  ch.StepState = StepCode::WriteConfig;
  ch.AwaitedCode = 0x93;  // its command went out with selector 0
  const Bytes ack = Framed(Reply(0x93, {0, 0}));
  bool nested = false;
  // The guard limits the nested delivery to one. It brings kErase and the first four bytes of
  // kVerify, and the rest of kVerify follows afterwards.
  ctx.beep = [&] {
    if (nested) return;
    nested = true;
    Receive(0, Concat({kErase, Bytes(kVerify.begin(), kVerify.begin() + 4)}));
  };
  Receive(0, Concat({ack, kBlank}));
  Receive(0, Bytes(kVerify.begin() + 4, kVerify.end()));
  EXPECT_TRUE(nested);
  // The expected order shows that the outer chunk's kBlank is handed on before the frames
  // delivered inside the handler.
  EXPECT_EQ(Handed(), (std::vector<std::string>{On(0, "操作成功！"), On(0, kBlankLine), On(0, kEraseLine),
                                                On(0, kVerifyLine)}));
}

TEST_F(ReceivePathTest, AReceiveErrorEndsTheRunningStepAtOnce) {
  Channel& ch = ctx.channels[5];
  ch.Connected = 1;
  ch.Busy = 1;
  ch.StepState = StepCode::ProgramMain;
  ctx.controls.Gauges[5].Position = 40;
  const Bytes frame = Framed(Reply(1, {6, 0}));
  // Six bytes of a frame are held when the error arrives. The error drops them, ends the step,
  // turns the gauge red and logs the error code in one line.
  Receive(5, Bytes(frame.begin(), frame.begin() + 6));
  OnReceiveError(ctx, 5, 0x4);
  EXPECT_EQ(ch.RxCount, 0);
  EXPECT_EQ(ch.Busy, 0);
  EXPECT_EQ(ch.StepState, kStepIdle);
  EXPECT_EQ(ctx.controls.Gauges[5].Colour, GaugeColour::Red);
  EXPECT_EQ(Handed(), (std::vector<std::string>{On(5, "串口线路错误（0x4），操作已终止！")}));
  // Neither the torn remainder nor a late whole reply moves the ended step on.
  Receive(5, Bytes(frame.begin() + 6, frame.end()));
  Receive(5, frame);
  EXPECT_EQ(Lines().size(), 1u);
  // On an idle channel the error only drops the bytes.
  Receive(5, Bytes(frame.begin(), frame.begin() + 6));
  OnReceiveError(ctx, 5, 0x8);
  EXPECT_EQ(ch.RxCount, 0);
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(ReceivePathTest, AHangUpTakesOutItsOwnPortAndEndsTheStepAtOnce) {
  ComboBox& box = ctx.controls.ComboBoxCOM;
  box.Items = {"P1", "P2", "P3", "P4"};
  box.ItemIndex = 3;
  box.Text = "P4";
  ctx.state.ChannelCount = 4;
  for (int k = 0; k < 4; ++k) {
    Port(k).SetName(box.Items[k]);
    OpenPort(k);
    ctx.channels[k].Connected = 1;
    ctx.channels[k].Busy = 1;
    ctx.channels[k].StepState = StepCode::Verify;
  }
  // C2 goes first: C3 must still lose its own port, not C4's.
  OnRequestHangup(ctx, 1);
  OnRequestHangup(ctx, 2);
  // Each hang-up closes only its own channel's port, ends its step and turns its gauge red. The
  // combo text keeps P4 while P4 is listed, then falls to the remaining entry, then to the connect
  // prompt once the list is empty. ChannelCount stays 4 throughout.
  EXPECT_EQ(box.Items, (std::vector<std::string>{"P1", "P4"}));
  EXPECT_EQ(box.Text, "P4");
  EXPECT_EQ(Handed(),
            (std::vector<std::string>{On(1, "编程器已断开（端口P2）！"), On(2, "编程器已断开（端口P3）！")}));
  for (int k : {1, 2}) {
    const Channel& ch = ctx.channels[k];
    EXPECT_FALSE(ch.Port->IsOpen());
    EXPECT_EQ(ch.Connected, 0);
    EXPECT_EQ(ch.Busy, 0);
    EXPECT_EQ(ch.StepState, kStepIdle);
    EXPECT_EQ(ctx.controls.Gauges[k].Colour, GaugeColour::Red);
  }
  EXPECT_EQ(ctx.channels[3].Busy, 1);  // the others keep running
  EXPECT_EQ(ctx.state.ChannelCount, 4);

  OnRequestHangup(ctx, 3);
  EXPECT_EQ(box.Items, (std::vector<std::string>{"P1"}));
  EXPECT_EQ(box.Text, "P1");
  OnRequestHangup(ctx, 0);
  EXPECT_TRUE(box.Items.empty());
  EXPECT_EQ(box.Text, "请连接设备......");
}

TEST_F(ReceivePathTest, ResetGoesToConnectedChannelsOfTheListOnly) {
  ctx.state.ChannelCount = 2;
  for (int k : {0, 1, 2}) OpenPort(k);
  ctx.channels[0].Connected = 1;
  ctx.channels[2].Connected = 1;
  // Only channels that are below ChannelCount and Connected get the reset frame. Channel 1 is
  // listed but not connected; channel 2 is connected but outside the list.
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
  // Closes the ports but leaves Connected set. A command on a closed port then returns false and
  // sends nothing.
  OpenComXClick(ctx);
  for (int k : {0, 3}) {
    EXPECT_FALSE(Port(k).IsOpen());
    EXPECT_EQ(ctx.channels[k].Connected, 1);
  }
  // A later command is refused: nothing goes out.
  EXPECT_FALSE(ResetProgrammer(ctx.channels, 0));
  EXPECT_TRUE(Port(0).TakeSent().empty());
}

TEST_F(ReceivePathTest, ArmAndFinishDriveTheChannelAndItsGauge) {
  Channel& ch = ctx.channels[6];
  Gauge& gauge = ctx.controls.Gauges[6];
  ch.BlockIndex = 12;
  // Given a tick count, ArmChannel uses it as both the timeout and the gauge maximum, sets
  // TimedProgress, restarts BlockIndex at 0 and puts the gauge at 2. Given 0, the timeout falls to
  // 500 ticks and the gauge counts up to BlockTotal.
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
  ch.StepState = StepCode::ProgramMain;
  // With true, FinishChannel leaves the channel idle with no timeout and fills the gauge to its
  // maximum in red. Arming again turns the gauge blue, and with false the colour stays blue.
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
  // Indices -1 and kChannelCount fall outside the channels, and all three handlers ignore them
  // without logging a line.
  for (int channel : {-1, kChannelCount}) {
    OnReceiveData(ctx, channel, Bytes{0xC0, 1, 0xC0});
    OnReceiveError(ctx, channel, 1);
    OnRequestHangup(ctx, channel);
  }
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
}  // namespace quorlin
