// Packets for chips chosen through the chip tables, with the settings of the
// collect step and, on an MSPM0, a driver file loaded from disk.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/driver_file.h"
#include "link/command_packets.h"
#include "ops/chip_selection.h"
#include "ops/collect_settings.h"
#include "ops/driver_file_load.h"
#include "packet_fixture.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// The fixture adds Select, which chooses a chip by its table name through SelectChipByName and
// fails the test with the returned error text when no chip is chosen.
class ChipPacketTest : public PacketFixture {
 protected:
  void Select(const std::string& name) {
    std::string error;
    // A fatal assertion inside a void helper returns only from the helper, so a test calling
    // Select keeps running after a failed selection.
    ASSERT_TRUE(SelectChipByName(*ctx, name, error)) << error;
  }
};

TEST_F(ChipPacketTest, Msp430EraseCarriesTheChipAndTheVectors) {
  Select("MSP430F149x");
  auto& main = ctx->images.MainImage;
  // Fills the 32 bytes 0xFFE0..0xFFFF with a*3 cut to a byte, so 0xFFE0 gives 0xA0; a packet
  // carrying zeros or the wrong window cannot match.
  for (uint32_t a = 0xFFE0; a <= 0xFFFF; ++a) main[a] = static_cast<uint8_t>(a * 3);
  ASSERT_TRUE(CollectSettings(*ctx));
  ASSERT_TRUE(ChipCommand(*ctx, 0, ChipOperation::Erase));
  const auto packet = SentPacket(0);
  // 138 = 8 header bytes + 128 payload bytes + 2 check bytes, since SentPacket keeps the check.
  ASSERT_EQ(packet.size(), 138u);
  const AppState& s = ctx->state;
  // Header bytes 6 and 7 hold the payload length 128 little-endian, and bytes 4 and 5 take the
  // family and variant that Select and CollectSettings left in the state.
  EXPECT_EQ(Slice(packet, 0, 8),
            (std::vector<uint8_t>{0x93, 0x03, 0x00, 13, s.FamilyCode, s.ChipVariant, 128, 0}));
  // Payload fields are read at 8 plus their payload offset, because the payload begins behind the
  // 8-byte header.
  EXPECT_EQ(GetLe32(packet, 8 + 24), s.MainFlashStart);
  EXPECT_EQ(GetLe32(packet, 8 + 42), s.MainFlashEnd);
  EXPECT_EQ(GetLe16(packet, 8 + 16), s.FlashSizeKB);
  EXPECT_EQ(packet[8 + 12], 17);  // ChipInDelay from the start-up 510 ms
  // The 32 vector bytes sit at payload offset 96 and are copied unchanged from MainImage 0xFFE0 up
  // to 0x10000.
  EXPECT_EQ(Slice(packet, 8 + 96, 32), std::vector<uint8_t>(main.begin() + 0xFFE0, main.begin() + 0x10000));
}

// Each test gets its own temporary folder, named by process id and test name, with an OrvaneDRVs
// subfolder, and ProgramDir points at that folder.
class Mspm0ChipPacketTest : public ChipPacketTest {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quorlin_packets_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing the folder first clears anything left by an earlier run with the same process id
    // and test name.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "OrvaneDRVs");
    ctx->state.ProgramDir = dir_.string() + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Builds a driver file from data with a fixed key and kDescriptors and writes it in binary under
  // the driver folder; a failed build ends only this helper.
  void WriteDriverFile(const std::vector<uint8_t>& data) {
    constexpr std::array<uint8_t, kDriverKeySize> key{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const auto file = BuildDriverFile(data, key, kDescriptors);
    ASSERT_TRUE(file);
    std::ofstream out(dir_ / "OrvaneDRVs" / "MSPM0LXFDRV.QDR", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
  }

  // Pieces of DriverImage, which holds the whole file: the data starts at 64.
  static constexpr std::array<DriverDescriptor, kDriverDescriptorCount> kDescriptors{
      {{64, 100}, {164, 50}, {214, 40}, {254, 300}, {554, 10}}};

  fs::path dir_;
};

TEST_F(Mspm0ChipPacketTest, OperationsCarryThePiecesOfTheLoadedDriverFile) {
  std::vector<uint8_t> data(600);
  // data[i] = i*7+3 cut to a byte repeats only every 256 bytes, so a piece taken from the wrong
  // offset inside that span shows different bytes.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  WriteDriverFile(data);
  Select("MSPM0G3507xx");
  LoadDriverFile(*ctx);
  ASSERT_EQ(ctx->state.DriverLoaded, 1);
  ASSERT_TRUE(CollectSettings(*ctx));

  // Erase takes the descriptor {214, 40}; the loaded data starts at 64, so the piece is
  // data[150..189].
  ctx->channels[0].StepState = StepCode::Erase;  // erase: the third descriptor
  ASSERT_TRUE(ChipCommand(*ctx, 0, ChipOperation::Erase));
  auto packet = SentPacket(0);
  // 8 header bytes, a 128-byte operation payload, the 40-byte erase piece and the 2-byte check.
  ASSERT_EQ(packet.size(), 8u + 128 + 40 + 2);
  EXPECT_EQ(Slice(packet, 8 + 128, 40), Slice(data, 214 - 64, 40));

  // The NONMAIN write carries the read-protection words the collect step wrote.
  ASSERT_TRUE(WriteNonmain(*ctx, 0));
  packet = SentPacket(0);
  // The NONMAIN payload is 1152 bytes, and behind it comes the fifth descriptor's piece {554, 10}.
  ASSERT_EQ(packet.size(), 8u + 1152 + 10 + 2);
  // Because the next check compares the first 1024 payload bytes with NonmainImage, these four
  // bytes also show that CollectSettings put the words into NonmainImage at offset 4.
  EXPECT_EQ(Slice(packet, 8 + 96 + 4, 4), (std::vector<uint8_t>{0xBB, 0xAA, 0xBB, 0xAA}));
  EXPECT_EQ(Slice(packet, 8 + 96, 1024),
            std::vector<uint8_t>(ctx->images.NonmainImage.begin(), ctx->images.NonmainImage.begin() + 1024));
  // The piece at file offset 554 is data[490..499], because the data begins at file offset 64.
  EXPECT_EQ(Slice(packet, 8 + 1152, 10), Slice(data, 554 - 64, 10));

  ASSERT_TRUE(DownloadDriver(ctx->channels, 0, ctx->state, ctx->images));
  packet = SentPacket(0);
  // Header bytes 1 and 2 carry 704 = 64 + 600, the size of the whole driver file, which
  // DriverImage holds from its first byte.
  EXPECT_EQ(GetLe16(packet, 1), 704);  // the file's size
  // The payload is DriverImage from offset 0, so the data shows up at payload offset 64.
  EXPECT_EQ(Slice(packet, 8 + 64, 600), data);
}

// No driver file is written, so LoadDriverFile leaves DriverLoaded at 0 and each command that
// carries a driver piece must return false.
TEST_F(Mspm0ChipPacketTest, MissingDriverFileRefusesTheDriverCommands) {
  Select("MSPM0G3507xx");
  LoadDriverFile(*ctx);
  ASSERT_EQ(ctx->state.DriverLoaded, 0);
  ASSERT_TRUE(CollectSettings(*ctx));
  ctx->channels[0].StepState = StepCode::Verify;
  EXPECT_FALSE(ChipCommand(*ctx, 0, ChipOperation::Verify));
  EXPECT_FALSE(WriteNonmain(*ctx, 0));
  EXPECT_FALSE(DownloadDriver(ctx->channels, 0, ctx->state, ctx->images));
  // An empty result shows that none of the three refusals put bytes on the port.
  EXPECT_TRUE(SentPackets(0).empty());
}

}  // namespace
}  // namespace quorlin
