/*
 * Sets up the state of an MSPM0 with a loaded flash driver, writes five descriptors into
 * DriverImage and fills the images with patterns. Each test then decodes the packet a builder sent
 * and checks which DriverImage piece follows its fixed payload. A descriptor is a little-endian
 * start and length pair, placed at DriverImage offsets 32, 36, 40, 44 and 48. Packet sizes are
 * always 8 header bytes, the payload with its piece, and a 2-byte check, and header offset 6 holds
 * the payload length. The refusal tests check that a false return leaves the port empty.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image/driver_file.h"
#include "link/command_packets.h"
#include "link/param_block.h"
#include "packet_fixture.h"
#include "state/step_codes.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

class DriverPacketTest : public PacketFixture {
 protected:
  DriverPacketTest() {
    AppState& s = ctx->state;
    s.IsMSPM0 = 1;
    s.UsesFlashDriver = 1;
    s.DriverLoaded = 1;
    // 0x1234 comes back in header bytes 1 and 2 of the download packet as 0x34, 0x12.
    s.DriverFileSize = 0x1234;
    s.MainFlashStart = 0;
    auto& driver = ctx->images.DriverImage;
    // i*3 alone would repeat every 256 bytes, and adding i>>8 keeps pieces that lie 256 bytes
    // apart from matching.
    for (uint32_t i = 0; i < driver.size(); ++i) driver[i] = static_cast<uint8_t>(i * 3 + (i >> 8));
    // The descriptors are written in the order blank check, verify, erase, program and write
    // configuration, 4 bytes each.
    SetDescriptor(32, 0x0100, 0x40);   // blank check
    SetDescriptor(36, 0x0200, 0x50);   // verify
    SetDescriptor(40, 0x0300, 0x60);   // erase
    SetDescriptor(44, 0x0400, 0x700);  // program
    SetDescriptor(48, 0x1000, 0x90);   // write configuration
    auto& main = ctx->images.MainImage;
    // a ^ (a>>8) over the first 0x20000 bytes, so a block taken from a shifted address has
    // different bytes.
    for (uint32_t a = 0; a < 0x20000; ++a) main[a] = static_cast<uint8_t>(a ^ (a >> 8));
    auto& nonmain = ctx->images.NonmainImage;
    for (uint32_t i = 0; i < nonmain.size(); ++i) nonmain[i] = static_cast<uint8_t>(i * 11 + 1);
    // Stale bytes of an earlier packet must not show through the unwritten gaps.
    for (auto& channel : ctx->channels) channel.PacketBuf.fill(0xEE);
  }

  // The start goes at offset and the length at offset+2, each as 16 bits little-endian.
  void SetDescriptor(uint32_t offset, uint16_t start, uint16_t length) {
    PutLe16(ctx->images.DriverImage, offset, start);
    PutLe16(ctx->images.DriverImage, offset + 2, length);
  }

  // Returns the piece a packet should carry; callers keep start+count inside DriverImage.
  std::vector<uint8_t> Driver(uint32_t start, size_t count) {
    const auto& driver = ctx->images.DriverImage;
    return {driver.begin() + start, driver.begin() + start + count};
  }

  void SetStep(int channel, StepCode step) { ctx->channels[channel].StepState = step; }
};

// Each operation appends its own step's piece behind the 128-byte payload, and the length field
// counts both.
TEST_F(DriverPacketTest, OperationPayloadCarriesThePieceOfTheStep) {
  struct Case {
    StepCode step;
    ChipOperation operation;
    uint16_t start;
    uint16_t length;
  };
  const std::vector<Case> cases = {
      {StepCode::BlankCheck, ChipOperation::BlankCheck, 0x0100, 0x40},
      {StepCode::Verify, ChipOperation::Verify, 0x0200, 0x50},
      {StepCode::Erase, ChipOperation::Erase, 0x0300, 0x60},
      {StepCode::ReadMain, ChipOperation::ReadConfig, 0, 0},  // a step without a descriptor adds nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    SetStep(0, c.step);
    ASSERT_TRUE(ChipCommand(*ctx, 0, c.operation));
    const auto packet = SentPacket(0);
    // For Verify this is 8 + 128 + 0x50 + 2 = 218 bytes; a step with no descriptor gives 138.
    ASSERT_EQ(packet.size(), 8u + 128 + c.length + 2);
    EXPECT_EQ(GetLe16(packet, 6), 128 + c.length);
    // An MSPM0 packet still carries the vector window MainImage 0xFFE0..0xFFFF at payload offset
    // 96.
    EXPECT_EQ(Slice(packet, 8 + 96, 32), std::vector<uint8_t>(ctx->images.MainImage.begin() + 0xFFE0,
                                                              ctx->images.MainImage.begin() + 0x10000));
    EXPECT_EQ(Slice(packet, 8 + 128, c.length), Driver(c.start, c.length));
  }
}

// ProgramMain and ProgramInfo both take the program descriptor {0x0400, 0x700}.
TEST_F(DriverPacketTest, ProgramMainBlockPutsThePieceBehindThirtyTwoZeros) {
  for (const StepCode step : {StepCode::ProgramMain, StepCode::ProgramInfo}) {
    SCOPED_TRACE(static_cast<int>(step));
    SetStep(1, step);
    // Block 4 shows up as the value 4 in header bytes 1 and 2, and the payload carries MainImage
    // 4096..8191.
    ASSERT_TRUE(ProgramMainBlock(*ctx, 1, 4));
    const auto packet = SentPacket(1);
    // 4224 = 96 + 4096 bytes of data + 32 zero bytes, so the packet is 8 + 4224 + 1792 + 2 = 6026
    // bytes.
    ASSERT_EQ(packet.size(), 8u + 4224 + 0x700 + 2);
    EXPECT_EQ(packet[0], 0x95);
    EXPECT_EQ(GetLe16(packet, 1), 4);
    EXPECT_EQ(GetLe16(packet, 6), 4224 + 0x700);
    EXPECT_EQ(Slice(packet, 8 + 96, 4096), std::vector<uint8_t>(ctx->images.MainImage.begin() + 4096,
                                                                ctx->images.MainImage.begin() + 8192));
    // The 32 bytes from payload offset 4192 to 4223 are zeros and stand between the data and the
    // piece.
    EXPECT_EQ(Slice(packet, 8 + 4192, 32), std::vector<uint8_t>(32, 0));
    EXPECT_EQ(Slice(packet, 8 + 4224, 0x700), Driver(0x0400, 0x700));
  }
  SetStep(1, StepCode::ReadMain);  // with a driver but no piece for the step
  ASSERT_TRUE(ProgramMainBlock(*ctx, 1, 0));
  // ReadMain has no piece, so the packet is 8 + 4224 + 2 = 4234 bytes with no extra bytes after
  // the payload.
  EXPECT_EQ(SentPacket(1).size(), 8u + 4224 + 2);
}

// WriteNonmain takes the descriptor at offset 48, {0x1000, 0x90}, even though UsesFlashDriver is 0
// and the step is Erase.
TEST_F(DriverPacketTest, NonmainWriteAlwaysTakesTheWriteConfigurationPiece) {
  ctx->state.UsesFlashDriver = 0;  // the NONMAIN write carries its piece regardless
  SetStep(2, StepCode::Erase);     // and whatever step the channel is in
  const auto& nonmain = ctx->images.NonmainImage;
  ASSERT_TRUE(WriteNonmain(*ctx, 2));
  const auto packet = SentPacket(2);
  // 1152 = 96 + 1024 NONMAIN bytes + 32, so the packet is 8 + 1152 + 144 + 2 = 1306 bytes.
  ASSERT_EQ(packet.size(), 8u + 1152 + 0x90 + 2);
  EXPECT_EQ(Slice(packet, 0, 3), (std::vector<uint8_t>{0x93, 0x35, 0x00}));
  EXPECT_EQ(GetLe16(packet, 6), 1152 + 0x90);
  EXPECT_EQ(Slice(packet, 8 + 96, 1024), std::vector<uint8_t>(nonmain.begin(), nonmain.begin() + 1024));
  // Payload bytes 1120 to 1151 are zeros, the gap in front of the piece.
  EXPECT_EQ(Slice(packet, 8 + 1120, 32), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(Slice(packet, 8 + 1152, 0x90), Driver(0x1000, 0x90));
}

// The payload is DriverImage[0..2047] even though DriverFileSize is 0x1234 (4660); that size
// appears only in header bytes 1 and 2.
TEST_F(DriverPacketTest, DownloadDriverSendsTheFirstTwoKilobytes) {
  ASSERT_TRUE(DownloadDriver(ctx->channels, 0, ctx->state, ctx->images));
  const auto packet = SentPacket(0);
  ASSERT_EQ(packet.size(), 8u + 2048 + 2);
  EXPECT_EQ(Slice(packet, 0, 3), (std::vector<uint8_t>{0x5F, 0x34, 0x12}));
  EXPECT_EQ(GetLe16(packet, 6), 2048);
  EXPECT_EQ(Slice(packet, 8, 2048), Driver(0, 2048));
}

// With DriverLoaded at 0, each builder that would append a driver piece returns false before
// sending anything.
TEST_F(DriverPacketTest, NoDriverLoadedRefusesEveryCommandThatCarriesOne) {
  ctx->state.DriverLoaded = 0;
  SetStep(0, StepCode::Erase);
  EXPECT_FALSE(ChipCommand(*ctx, 0, ChipOperation::Erase));
  SetStep(0, StepCode::ProgramMain);
  EXPECT_FALSE(ProgramMainBlock(*ctx, 0, 0));
  EXPECT_FALSE(WriteNonmain(*ctx, 0));
  EXPECT_FALSE(DownloadDriver(ctx->channels, 0, ctx->state, ctx->images));
  // TakeSent also empties the sent buffer, so the SentPacket call below sees only the read packet.
  EXPECT_TRUE(Port(0).TakeSent().empty());
  SetStep(0, StepCode::ReadMain);  // a step that carries no piece still goes out
  EXPECT_TRUE(ReadMainBlock(*ctx, 0, 0));
  // 138 = 8 + 128 + 2: the read goes out without a piece.
  EXPECT_EQ(SentPacket(0).size(), 138u);
}

// Tests the bounds: a piece must end inside DriverImage, and header, payload, piece and check must
// fit into 8192 bytes.
TEST_F(DriverPacketTest, PiecesOutsideTheDriverImageOrThePacketAreRefused) {
  struct Case {
    std::string name;
    StepCode step;
    uint32_t descriptor;
    uint16_t start;
    uint16_t length;
    std::function<bool()> send;
    bool sent;
  };
  // Room behind the payload: 8192 - 8 - offset - 2 bytes.
  const std::vector<Case> cases = {
      {"erase piece past DriverImage", StepCode::Erase, 40, 0x3F00, 0x101,
       [&] { return ChipCommand(*ctx, 0, ChipOperation::Erase); }, false},
      {"erase piece at the end of DriverImage", StepCode::Erase, 40, 0x3F00, 0x100,
       [&] { return ChipCommand(*ctx, 0, ChipOperation::Erase); }, true},
      {"erased descriptors", StepCode::Verify, 36, 0xFFFF, 0xFFFF,
       [&] { return ChipCommand(*ctx, 0, ChipOperation::Verify); }, false},
      {"operation piece filling PacketBuf", StepCode::BlankCheck, 32, 0, 8054,
       [&] { return ChipCommand(*ctx, 0, ChipOperation::BlankCheck); }, true},
      {"operation piece one byte too long", StepCode::BlankCheck, 32, 0, 8055,
       [&] { return ChipCommand(*ctx, 0, ChipOperation::BlankCheck); }, false},
      {"program piece filling PacketBuf", StepCode::ProgramMain, 44, 0, 3958,
       [&] { return ProgramMainBlock(*ctx, 0, 0); }, true},
      {"program piece one byte too long", StepCode::ProgramMain, 44, 0, 3959,
       [&] { return ProgramMainBlock(*ctx, 0, 0); }, false},
      {"NONMAIN piece filling PacketBuf", kStepIdle, 48, 0, 7030, [&] { return WriteNonmain(*ctx, 0); },
       true},
      {"NONMAIN piece one byte too long", kStepIdle, 48, 0, 7031, [&] { return WriteNonmain(*ctx, 0); },
       false},
  };
  // All delimiters: the largest packet also gets the longest frame.
  ctx->images.MainImage.fill(0xC0);
  ctx->images.NonmainImage.fill(0xC0);
  // Operation room is 8192 - 8 - 128 - 2 = 8054, program room 8192 - 8 - 4224 - 2 = 3958, and
  // NONMAIN room 8192 - 8 - 1152 - 2 = 7030. Each limit passes and one byte more is refused;
  // 0x3F00 + 0x100 = 0x4000 ends exactly at the end of DriverImage.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // DriverImage is filled again for each case, so a descriptor set by an earlier case does not
    // remain and every piece byte needs escaping.
    ctx->images.DriverImage.fill(0xC0);
    SetDescriptor(c.descriptor, c.start, c.length);
    SetStep(0, c.step);
    EXPECT_EQ(c.send(), c.sent);
    const auto packets = SentPackets(0);
    ASSERT_EQ(packets.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      // The length field plus 10 (8 header bytes and 2 check bytes) has to equal the decoded
      // packet size.
      EXPECT_EQ(GetLe16(packets[0], 6) + 10u, packets[0].size());
    }
  }
}

}  // namespace
}  // namespace quorlin
