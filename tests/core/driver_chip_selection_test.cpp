// The driver file and the NONMAIN defaults as choosing a chip brings them in.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/driver_file.h"
#include "ops/chip_selection.h"
#include "test_context.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// Each run gets its own program directory under the temp folder, named with the process id,
// holding the OrvaneDRVs subfolder where the MSPM0 driver file is written. TearDown removes it.
class DriverChipSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quorlin_drvsel_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "OrvaneDRVs");
    t_.ctx.state.ProgramDir = dir_.string() + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteDriver(std::vector<uint8_t> bytes) const {
    std::ofstream out(dir_ / "OrvaneDRVs" / "MSPM0LXFDRV.QDR", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Fails the test with the selection's error text if the chip name is refused.
  void Select(const std::string& name) {
    std::string error;
    ASSERT_TRUE(SelectChipByName(t_.ctx, name, error)) << error;
  }

  fs::path dir_;
  testing::TestContext t_;
};

// 300 data bytes make a 404-byte file: the data plus 104 bytes of header and trailer. Choosing an
// MSPM0 loads it and applies its group's NONMAIN defaults. Choosing an MSP430 afterwards turns off
// UsesFlashDriver but leaves DriverLoaded set.
TEST_F(DriverChipSelection, Mspm0LoadsTheDriverAndAnMsp430KeepsIt) {
  const std::vector<uint8_t> data(300, 0x5A);
  const std::array<uint8_t, kDriverKeySize> key{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  WriteDriver(*BuildDriverFile(data, key, EvenDriverDescriptors(data.size())));

  Select("MSPM0G3507xx");
  EXPECT_TRUE(t_.prompter.Boxes().empty());
  EXPECT_EQ(t_.ctx.state.DriverLoaded, 1);
  EXPECT_EQ(t_.ctx.state.DriverFileSize, 404);
  EXPECT_EQ(t_.ctx.state.DriverFileName, (dir_ / "OrvaneDRVs" / "MSPM0LXFDRV.QDR").string());
  EXPECT_EQ(t_.ctx.images.NonmainImage[0x5C], 0xC3);  // group G defaults

  Select("MSP430F149x");
  EXPECT_EQ(t_.ctx.state.DriverLoaded, 1);  // a chip without a driver leaves it as it was
  EXPECT_EQ(t_.ctx.state.UsesFlashDriver, 0);
}

// 20000 zero bytes fail the driver checks. One box is shown and DriverLoaded is cleared, yet the
// chip name is kept. A later erase is refused because it would need a driver piece.
TEST_F(DriverChipSelection, CorruptedDriverIsReportedAndTheChipStaysChosen) {
  WriteDriver(std::vector<uint8_t>(20000, 0x00));
  Select("MSPM0C1104xx");
  ASSERT_EQ(t_.prompter.Boxes().size(), 1u);
  EXPECT_EQ(t_.prompter.Boxes()[0].Text, "Driver Data Check Error, File may be corrupted!");
  EXPECT_EQ(t_.ctx.state.DriverLoaded, 0);
  EXPECT_EQ(t_.ctx.state.ChipName, "MSPM0C1104xx");
  std::string message;
  EXPECT_FALSE(DriverPieceAvailable(t_.ctx, StepCode::Erase, message));  // an erase would carry a piece
}

}  // namespace
}  // namespace quorlin
