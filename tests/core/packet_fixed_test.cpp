/*
 * Checks the exact bytes of three builders whose packets take nothing from the chip settings, and
 * checks that a closed port or a channel outside 0..kChannelCount-1 makes each of them return
 * false with nothing sent. Identify and reset are compared as the raw port bytes with their
 * framing, and the FirmwareFinish packet is decoded and checked by SentPacket.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/command_packets.h"
#include "packet_fixture.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

using FixedPacketTest = PacketFixture;

// The raw frame is three bytes between 0xC0 delimiters, followed by three 0xFF bytes.
TEST_F(FixedPacketTest, IdentifyRequestIsTheFixedEightBytes) {
  EXPECT_TRUE(IdentifyRequest(ctx->channels, 2));
  EXPECT_EQ(Port(2).TakeSent(), (std::vector<uint8_t>{0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF}));
}

TEST_F(FixedPacketTest, ResetProgrammerFramesExactly) {
  ctx->state.FamilyCode = 0x33;  // fixed header: the chip settings do not show
  ctx->state.ChipVariant = 0x44;
  // The whole 19-byte output is compared, with both delimiters and the five trailing 0xFF bytes.
  EXPECT_TRUE(ResetProgrammer(ctx->channels, 0));
  EXPECT_EQ(Port(0).TakeSent(),
            (std::vector<uint8_t>{0xC0, 0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00, 0x00, 0xCD,
                                  0x02, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Twelve decoded bytes: an 8-byte header whose length field is 2, two payload bytes and the check
// 0xCF, 0x53; the FamilyCode value 0x33 does not appear.
TEST_F(FixedPacketTest, FirmwareFinishCarriesItsFixedCheck) {
  ctx->state.FamilyCode = 0x33;
  EXPECT_TRUE(FirmwareFinish(ctx->channels, 4));
  EXPECT_EQ(SentPacket(4),
            (std::vector<uint8_t>{0xBD, 0x00, 0x52, 0x53, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xCF, 0x53}));
}

TEST_F(FixedPacketTest, ClosedPortOrBadChannelSendsNothing) {
  // Once port 1 is closed, all three builders fail and its sent buffer stays empty.
  Port(1).Close();
  EXPECT_FALSE(IdentifyRequest(ctx->channels, 1));
  EXPECT_FALSE(ResetProgrammer(ctx->channels, 1));
  EXPECT_FALSE(FirmwareFinish(ctx->channels, 1));
  EXPECT_TRUE(Port(1).TakeSent().empty());
  // -1 and kChannelCount lie just outside the valid channel indexes and must be refused.
  EXPECT_FALSE(ResetProgrammer(ctx->channels, -1));
  EXPECT_FALSE(IdentifyRequest(ctx->channels, kChannelCount));
  EXPECT_FALSE(FirmwareFinish(ctx->channels, kChannelCount));
}

}  // namespace
}  // namespace quorlin
