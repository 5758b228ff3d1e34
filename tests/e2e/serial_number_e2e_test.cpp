// Online serial numbers on four quorlin-sim programmers over pseudo-terminals:
// every chip of an automatic run gets its own number, and the next run the
// numbers that follow.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

#include "ops/chip_selection.h"
#include "cli_run.h"
#include "e2e_support.h"
#include "ops/object_file_load.h"
#include "link/port_discovery.h"
#include "ops/engine_commands.h"
#include "ops/port_search.h"

namespace quorlin::e2e {
namespace {

constexpr int kProgrammers = 4;
// Start address of main flash: a chip address A is found at offset A - 0x1100 in each
// C<k>-main.bin dump.
constexpr uint32_t kMainFlashStart = 0x1100;  // MSP430F149x
constexpr uint32_t kNumberAddress = 0xE000;

// The 4-byte number at kNumberAddress of each programmer's chip, from a dump.
std::vector<uint32_t> ChipNumbers(const QString& dumpDir) {
  std::vector<uint32_t> numbers;
  for (int k = 1; k <= kProgrammers; ++k) {
    const QByteArray main = ReadAll(QDir(dumpDir).filePath(QString("C%1-main.bin").arg(k)));
    // 0xE000 - 0x1100 = 0xCF00, so the number's bytes sit at offsets 52992 to 52995 of the dump.
    const auto at = static_cast<int>(kNumberAddress - kMainFlashStart);
    // A dump that is missing or too short makes the whole result empty, which fails any
    // comparison.
    if (main.size() < at + 4) return {};
    uint32_t number = 0;
    // The bytes are read little-endian, from the highest byte down: 06 10 00 00 gives 0x00001006.
    for (int i = 3; i >= 0; --i) number = number << 8 | static_cast<uint8_t>(main[at + i]);
    numbers.push_back(number);
  }
  return numbers;
}

// Online serial numbers for four programmers: each chip of an automatic run gets its own number,
// and the next run continues from where the last one stopped.
TEST(OnlineSerialNumbers, FourProgrammersGetFourNumbersInEachAutomaticRun) {
  QTemporaryDir dumps;
  SimProcess sim(kProgrammers, {"--chip", "MSP430F149x", "--dump-dir", dumps.path()});
  ASSERT_EQ(sim.Paths().size(), static_cast<size_t>(kProgrammers));
  SerialContext serial(sim.Dir());
  Context& ctx = *serial.ctx;
  std::string error;
  ASSERT_TRUE(SelectChipByName(ctx, "MSP430F149x", error)) << error;
  const std::string file = std::string(QUORLIN_TEST_DATA_DIR) + "/objfiles/msp430_f1.hex";
  ASSERT_EQ(LoadObjectFileAt(ctx, file, kReadPastBadLines).Result, ObjectFileLoad::Outcome::Loaded);
  BitBtnFindDevClick(ctx);
  ASSERT_TRUE(WaitFor([&] { return ctx.state.DevicesFound == kProgrammers; }));

  Controls& c = ctx.controls;
  // Start 0x1000, step 2, written at 0xE000: C1 to C4 get 0x1000, 0x1002, 0x1004 and 0x1006 in the
  // first run.
  c.CheckBoxSN.Checked = true;
  c.ChkBoxPCSN.Checked = true;
  c.SNEdit.Text = "0x1000";
  c.GainEdit.Text = "2";
  c.AddrEdit.Text = "0xE000";
  // Runs one automatic cycle and waits up to 30 s until no channel is busy.
  const auto runAuto = [&] {
    AutoProg1Click(ctx);
    return WaitFor([&] {
      return std::none_of(ctx.channels.begin(), ctx.channels.end(), [](const Channel& ch) { return ch.Busy; });
    }, 30000);
  };
  // A blue gauge on each of the first four channels counts as a good chip.
  const auto allGood = [&] {
    return std::all_of(ctx.controls.Gauges.begin(), ctx.controls.Gauges.begin() + kProgrammers,
                       [](const Gauge& g) { return g.Colour == GaugeColour::Blue; });
  };

  ASSERT_TRUE(runAuto());
  EXPECT_TRUE(allGood());
  ASSERT_TRUE(sim.Dump(dumps.path(), kProgrammers));
  EXPECT_EQ(ChipNumbers(dumps.path()), (std::vector<uint32_t>{0x1000, 0x1002, 0x1004, 0x1006}));
  const auto& lines = ctx.panel.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    // 0x1006 is 4102 in decimal, and the log line shows both forms.
    return l.ends_with("C4: 本芯片的序列号：0x00001006 / 4102");
  }));

  ASSERT_TRUE(runAuto());
  EXPECT_TRUE(allGood());
  ASSERT_TRUE(sim.Dump(dumps.path(), kProgrammers));
  // The second run carries on at 0x1008, four steps of 2 each.
  EXPECT_EQ(ChipNumbers(dumps.path()), (std::vector<uint32_t>{0x1008, 0x100A, 0x100C, 0x100E}));
  // The start field is moved past the last number used, 0x100E + 2, and written with eight hex
  // digits.
  EXPECT_EQ(c.SNEdit.Text, "0x00001010");
  EXPECT_EQ(sim.Stop(), 0);
}

}  // namespace
}  // namespace quorlin::e2e
