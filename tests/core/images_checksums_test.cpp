/*
 * Checks the checksum helpers and the in-memory flash images against fixed values. The CRC tests
 * pin both CRC-32 variants on short strings and rebuild Crc32Ti from its lookup table.
 * UpdateMainChecksums runs on a TestContext whose images and state are set by hand, and its
 * results are read back through state fields, panel lines and status panels. The image tests cover
 * the startup fill, ResetImages and the mapping from device addresses to buffer offsets.
 */
#include <gtest/gtest.h>

#include <string>

#include "image/checksums.h"
#include "image/images.h"
#include "ops/checksum_display.h"
#include "test_context.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

using testing::TestContext;

// Views the string's bytes as unsigned bytes without copying, so the string must outlive the
// returned span.
std::span<const uint8_t> Text(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Ranges are inclusive start and end indices. An empty range, with start past end, returns the
// starting value: all ones for Crc32Ti and zero for Crc32File.
TEST(Crc32, CheckValuesAndEmptyRanges) {
  const std::string abc = "abc", digits = "123456789";
  EXPECT_EQ(Crc32Ti(Text(abc), 0, 2), 0xCADBBE3Du);
  EXPECT_EQ(Crc32Ti(Text(digits), 0, 8), 0x340BC6D9u);
  EXPECT_EQ(Crc32File(Text(abc), 0, 2), 0x352441C2u);
  EXPECT_EQ(Crc32Ti(Text(abc), 2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Crc32File(Text(abc), 2, 1), 0u);
  EXPECT_EQ(Crc32Ti(Text(abc), 0, 3), 0xFFFFFFFFu);  // past the end: empty, never read
}

// The table-driven definition, written out, must agree with the library one.
TEST(Crc32, TiEqualsTheMsbFirstTableRule) {
  const auto table = Crc32MsbFirstTable();
  auto reflect8 = [](uint32_t b) {
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    return r;
  };
  std::string data;
  // i * 7 is truncated to a char, so the 300 bytes run through every byte value before repeating.
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<char>(i * 7));
  uint32_t h = 0xFFFFFFFFu;
  // Each byte is bit-reflected before the MSB-first table step, and the 32-bit result is reflected
  // below. Crc32Ti over the inclusive range 0..size-1 must give the same value.
  for (unsigned char b : data) h = (h << 8) ^ table[(h >> 24) ^ reflect8(b)];
  uint32_t reflected = 0;
  for (int i = 0; i < 32; ++i) reflected |= ((h >> i) & 1u) << (31 - i);
  EXPECT_EQ(Crc32Ti(Text(data), 0, static_cast<uint32_t>(data.size() - 1)), reflected);
}

TEST(BlankCrc, HiddenTools) {
  EXPECT_EQ(BlankCrc32Calc(8), 0x4BD6CBCAu);
  EXPECT_EQ(BlankCrc32Calc(128), 0xEAB7FC33u);
  TestContext t;
  t.ctx.controls.SpinEditKB.Value = 8;
  // Writes BlankCrc32Calc of SpinEditKB's value into EditCRC as 0x followed by eight upper-case
  // hex digits.
  ButtonXClick(t.ctx);
  EXPECT_EQ(t.ctx.controls.EditCRC.Text, "0x4BD6CBCA");
  // Dumps the 256-entry table at eight entries per line, giving 32 lines; the last line starts at
  // index 31 * 8 = 248 = 0xF8.
  ButtonTClick(t.ctx);
  const auto& lines = t.ctx.panel.Lines();
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[0], "00 : 00000000 04C11DB7 09823B6E 0D4326D9 130476DC 17C56B6B 1A864DB2 1E475005 ");
  EXPECT_EQ(lines[31].substr(0, 5), "F8 : ");
}

TEST(UpdateMainChecksums, Msp430RangeFromMainFlashStart) {
  TestContext t;
  AppState& s = t.ctx.state;
  s.MainFlashStart = 0x8000;
  s.MainFlashEnd = 0xFFFF;
  t.ctx.images.MainImage[0x7FFF] = 0x00;  // outside main flash: not counted
  t.ctx.images.MainImage[0x8000] = 0x01;
  UpdateMainChecksums(t.ctx);
  // The range 0x8000..0xFFFF holds 0x8000 bytes, all 0xFF except 0x01 at 0x8000, so the sum is
  // 0xFF * 0x8000 - 0xFF + 0x01 = 0x7F7F02. MainAcc16 keeps its low 16 bits, 0x7F02.
  EXPECT_EQ(s.ImageAcc32, 0xFFu * 0x8000 - 0xFE);
  EXPECT_EQ(s.MainAcc16, static_cast<uint16_t>(s.ImageAcc32));
  EXPECT_EQ(s.MainCrc16, Crc16(t.ctx.images.MainImage, 0x8000, 0xFFFF));
  EXPECT_EQ(s.ImageLoaded, 1);
  const auto& lines = t.ctx.panel.Lines();
  ASSERT_EQ(lines.size(), 2u);
  // A blank line comes before the result line. Panel 1 shows the sum without leading zeros, and
  // panel 0 shows FileAcc32, here zero, as 0x0000.
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "> Main Flash ACC32 ChkSum = 0x007F7F02.");
  EXPECT_EQ(t.ctx.controls.StatusPanels[1], "芯片校验和：0x7F7F02");
  EXPECT_EQ(t.ctx.controls.StatusPanels[0], "文件校验和：0x0000");
}

TEST(UpdateMainChecksums, Mspm0ShowsTheCrcToo) {
  TestContext t;
  AppState& s = t.ctx.state;
  s.IsMSPM0 = 1;
  s.MainFlashStart = 0;
  s.MainFlashEnd = 8 * 1024 - 1;
  s.FileAcc32 = 0x1234;
  UpdateMainChecksums(t.ctx);
  // The 8 KiB range still holds the startup 0xFF fill, so its CRC equals BlankCrc32Calc(8). On
  // MSPM0 a third line shows it, and panel 1 shows the CRC instead of the sum.
  EXPECT_EQ(s.ImageCrc32, 0x4BD6CBCAu);
  const auto& lines = t.ctx.panel.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "> Main Flash CRC32 ChkSum = 0x4BD6CBCA.");
  EXPECT_EQ(t.ctx.controls.StatusPanels[0], "文件校验和：0x1234");
  EXPECT_EQ(t.ctx.controls.StatusPanels[1], "芯片校验和：0x4BD6CBCA");
}

TEST(Images, StartupFillsAndReset) {
  TestContext t;
  Images& im = t.ctx.images;
  // At startup every main byte is 0xFF, while NONMAIN starts at 0x00.
  for (uint8_t b : im.MainImage) ASSERT_EQ(b, 0xFF);
  EXPECT_EQ(im.NonmainImage[0], 0x00);
  im.MainImage[0x1234] = 0;
  im.NonmainImage[5] = 0;
  t.ctx.state.IsMSPM0 = 1;
  t.ctx.state.BslHasData = 1;
  // ResetImages refills main with 0xFF, clears BslHasData and sets ImageLoaded. As the second call
  // shows, NONMAIN is refilled with 0xFF only when IsMSPM0 is 0.
  ResetImages(im, t.ctx.state);
  EXPECT_EQ(im.MainImage[0x1234], 0xFF);
  EXPECT_EQ(im.NonmainImage[5], 0x00);  // an MSPM0 keeps its NONMAIN
  EXPECT_EQ(t.ctx.state.BslHasData, 0);
  EXPECT_EQ(t.ctx.state.ImageLoaded, 1);
  t.ctx.state.IsMSPM0 = 0;
  ResetImages(im, t.ctx.state);
  EXPECT_EQ(im.NonmainImage[5], 0xFF);
}

TEST(Images, AddressMapping) {
  AppState msp430;
  AppState m0;
  m0.IsMSPM0 = 1;
  m0.MainFlashStart = 0;
  m0.MainFlashEnd = 0x7FFF;
  m0.InfoFlashStart = 0x41C00000;
  m0.InfoFlashEnd = 0x41C001FF;
  struct Case {
    const AppState* state;
    uint32_t address;
    bool inside;
    ImageBuffer buffer;
    uint32_t offset;
  };
  // With a default state, every address below 0x200000 maps to main at the same offset. For MSPM0
  // the info range maps into NONMAIN at address minus InfoFlashStart (0x41C00010 gives 0x10), and
  // main stops at MainFlashEnd.
  const std::vector<Case> cases = {
      {&msp430, 0x1000, true, ImageBuffer::Main, 0x1000},
      {&msp430, 0x1FFFFF, true, ImageBuffer::Main, 0x1FFFFF},
      {&msp430, 0x200000, false, ImageBuffer::Main, 0},
      {&m0, 0x41C00010, true, ImageBuffer::Nonmain, 0x10},
      {&m0, 0x41C00200, false, ImageBuffer::Main, 0},
      {&m0, 0x7FFF, true, ImageBuffer::Main, 0x7FFF},
      {&m0, 0x8000, false, ImageBuffer::Main, 0},
  };
  for (const Case& c : cases) {
    const auto position = MapAddress(*c.state, c.address);
    ASSERT_EQ(position.has_value(), c.inside) << std::hex << c.address;
    if (!c.inside) continue;
    EXPECT_EQ(position->Buffer, c.buffer) << std::hex << c.address;
    EXPECT_EQ(position->Offset, c.offset) << std::hex << c.address;
  }
}

TEST(Images, RowNumbersWrapAtOneMebibyte) {
  TestContext t;
  // Rows are 16 bytes apart, so row 0xFFFF begins at 0xFFFF * 16 = 0xFFFF0, the last row of a 1
  // MiB image.
  EXPECT_EQ(MainImageRow(t.ctx.images, 0xFFFF) - t.ctx.images.MainImage.data(), 0xFFFF0);
}

}  // namespace
}  // namespace quorlin
