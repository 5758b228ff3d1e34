#include "ops/firmware_upgrade.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link/command_packets.h"
#include "ops/engine_commands.h"
#include "ops/firmware_file.h"
#include "ops/step_starters.h"
#include "transfer_fixture.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

class FirmwareUpgradeTest : public TransferFixture {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quorlin-fwup-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    ctx->state.ProgramDir = dir.string() + "/";
    for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 5 + (i >> 10));
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes QuorlinX.FWR for `firmware` ending at fwEnd and loads it as start-up does.
  void InstallFirmware(uint16_t fwEnd) {
    const auto file = BuildFirmwareFile(firmware, fwEnd, FirmwareFileParts{});
    ASSERT_TRUE(file);
    std::ofstream(dir / "QuorlinX.FWR", std::ios::binary)
        .write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
    LoadFirmwareFile(*ctx, (dir / "QuorlinX.FWR").string());
    ASSERT_EQ(ctx->state.FirmwareFileOk, 1);
  }

  // The firmware bytes a block carries: three of every four.
  bool ProgrammerHolds(int channel, size_t bytes) {
    const auto memory = Sim(channel).FirmwareMemory();
    for (size_t i = 0; i < bytes; ++i)
      if (i % 4 != 3 && memory[i] != firmware[i]) return false;
    return true;
  }

  fs::path dir;
  std::vector<uint8_t> firmware = std::vector<uint8_t>(8192);
};

TEST_F(FirmwareUpgradeTest, AProgrammerAwaitingFirmwareIsUpgradedWhenFound) {
  InstallFirmware(0x1FFF);  // four blocks
  Attach({0}, 1);
  Ch(0).Connected = 0;
  Ch(0).ProgrammerFound = 0;
  ctx->state.DevicesFound = 0;
  Sim(0).SetModelText("Fenlix200XXX");
  ASSERT_TRUE(IdentifyRequest(ctx->channels, 0));
  Settle();

  EXPECT_EQ(Sim(0).FirmwareBlocks(), 4);
  EXPECT_TRUE(ProgrammerHolds(0, 8192));
  EXPECT_EQ(ChannelLines(0),
            (std::vector<std::string>{"开始升级编程器1固件......", "Firmware 1 Upgrade Completed!"}));
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
  EXPECT_EQ(GaugeOf(0).MaxValue, 4);
  EXPECT_EQ(Ch(0).Busy, 0);
  EXPECT_EQ(Ch(0).StepState, StepCode::Idle);
  // The finish restarts it with the new firmware: it now answers as a programmer.
  EXPECT_EQ(Sim(0).ModelText(), "Quorlin V1.0");
  EXPECT_EQ(ctx->state.DevicesFound, 0);  // found again only by the next search
}

TEST_F(FirmwareUpgradeTest, MenuCommandUpgradesTheChannelsThatFoundAProgrammer) {
  InstallFirmware(0x13FF);  // one block
  Attach({0, 2}, 3);
  DoFirmwareUpgrade1Click(*ctx);
  Settle();
  for (int k : {0, 2}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Sim(k).FirmwareBlocks(), 1);
    EXPECT_TRUE(ProgrammerHolds(k, 2048));
    EXPECT_EQ(LastLine(k), "Firmware " + std::to_string(k + 1) + " Upgrade Completed!");
  }
  EXPECT_TRUE(SentPackets(1).empty());
  EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(FirmwareUpgradeTest, MenuCommandRefusesWithoutAUsableFile) {
  Attach({0}, 1);
  DoFirmwareUpgrade1Click(*ctx);  // no file in the program folder
  ASSERT_EQ(prompter.Boxes().size(), 1u);
  EXPECT_EQ(prompter.Boxes()[0].Text, ctx->state.ProgramDir + "文件\"QuorlinX.FWR\"没有找到，请确认！");
  std::ofstream(dir / "QuorlinX.FWR") << "not firmware";
  LoadFirmwareFile(*ctx, (dir / "QuorlinX.FWR").string());
  DoFirmwareUpgrade1Click(*ctx);
  ASSERT_EQ(prompter.Boxes().size(), 2u);
  EXPECT_EQ(prompter.Boxes()[1].Text, "No Device is Connected!");
  StartFirmwareUpgrade(*ctx, 0);  // as discovery would
  EXPECT_TRUE(SentPackets(0).empty());
  EXPECT_EQ(Ch(0).Busy, 0);
}

// Every reply moves the upgrade on, a failing one included, but the channel
// then ends red naming the first block that failed.
TEST_F(FirmwareUpgradeTest, AFailedBlockEndsRedAfterEveryBlockWasSent) {
  InstallFirmware(0x1FFF);
  ctx->state.ChannelCount = 1;
  StartFirmwareUpgrade(*ctx, 0);
  for (uint8_t status : {0x06, 0x45, 0x23, 0x06}) AnswerStatus(0, status, 0xB7);
  const auto packets = SentPackets(0);
  ASSERT_EQ(packets.size(), 5u);
  for (size_t b = 0; b < 4; ++b) EXPECT_EQ(packets[b][1], 4 * b) << b;
  EXPECT_EQ(packets[4][0], 0xBD);
  EXPECT_EQ(LastLine(0), "Firmware 1 Upgrade Failed: Block 1 Error=0x45!");
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Red);
  EXPECT_EQ(Ch(0).Busy, 0);

  // The next upgrade starts with a clean record.
  StartFirmwareUpgrade(*ctx, 0);
  for (int b = 0; b < 4; ++b) AnswerStatus(0, 0x06, 0xB7);
  EXPECT_EQ(LastLine(0), "Firmware 1 Upgrade Completed!");
  EXPECT_EQ(GaugeOf(0).Colour, GaugeColour::Blue);
}

TEST_F(FirmwareUpgradeTest, MenuCommandRefusesWhileAFoundChannelRuns) {
  InstallFirmware(0x13FF);
  Attach({0, 1, 2}, 3);
  ChooseChip("MSP430F149x");
  SpdBtnEraseClick(*ctx);
  Settle();  // C2 is done, C1 and C3 erase again
  StartErase(*ctx, 0);
  StartErase(*ctx, 2);
  ctx->panel.Clear();
  DoFirmwareUpgrade1Click(*ctx);
  ASSERT_EQ(ctx->panel.Lines().size(), 1u);
  EXPECT_TRUE(ctx->panel.Lines()[0].ends_with(" 通道忙（C1, C3），命令未执行！"));
  Settle();
  for (int k : {0, 1, 2}) EXPECT_EQ(Sim(k).FirmwareBlocks(), 0);
  for (int k : {0, 2}) EXPECT_EQ(LastLine(k), "Chip has been erased!");
  DoFirmwareUpgrade1Click(*ctx);
  Settle();
  for (int k : {0, 1, 2}) EXPECT_EQ(Sim(k).FirmwareBlocks(), 1);
}

}  // namespace
}  // namespace quorlin
