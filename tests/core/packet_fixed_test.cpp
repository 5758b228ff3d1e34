#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/context.h"
#include "link/command_packets.h"
#include "seams/clock.h"
#include "seams/memory_serial_port.h"
#include "seams/scripted_prompter.h"

namespace quorlin {
namespace {

class FixedPacketTest : public ::testing::Test {
 protected:
  MemorySerialPort& Port(int channel) { return static_cast<MemorySerialPort&>(*ctx->ports[channel]); }
  void OpenPort(int channel) {
    std::string error;
    ASSERT_TRUE(Port(channel).Open(error));
  }

  ScriptedPrompter prompter;
  FixedClock clock;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(prompter, clock, MakeMemoryPorts());
};

TEST_F(FixedPacketTest, IdentifyRequestIsTheFixedEightBytes) {
  OpenPort(2);
  EXPECT_TRUE(IdentifyRequest(*ctx, 2));
  EXPECT_EQ(Port(2).TakeSent(), (std::vector<uint8_t>{0xC0, 0xA3, 0xA5, 0x35, 0xC0, 0xFF, 0xFF, 0xFF}));
}

TEST_F(FixedPacketTest, ResetProgrammerFramesExactly) {
  OpenPort(0);
  ctx->state.FamilyCode = 0x33;  // fixed header: the chip settings do not show
  EXPECT_TRUE(ResetProgrammer(*ctx, 0));
  EXPECT_EQ(Port(0).TakeSent(),
            (std::vector<uint8_t>{0xC0, 0x8A, 0x52, 0x45, 0x53, 0x54, 0xA8, 0x02, 0x00, 0x00, 0x00, 0xCD,
                                  0x02, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(FixedPacketTest, ClosedPortOrBadChannelSendsNothing) {
  EXPECT_FALSE(IdentifyRequest(*ctx, 1));
  EXPECT_FALSE(ResetProgrammer(*ctx, 1));
  EXPECT_TRUE(Port(1).TakeSent().empty());
  EXPECT_FALSE(ResetProgrammer(*ctx, -1));
  EXPECT_FALSE(IdentifyRequest(*ctx, kChannelCount));
}

}  // namespace
}  // namespace quorlin
