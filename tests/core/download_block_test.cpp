/*
 * Tests BuildDownloadBlock, which packs the parameter block, the serial-number and count-limit
 * settings, the shown checksum, the top 32 bytes of main flash, the chip and file names and the
 * NONMAIN image into one block for a programmer channel. The fixture gives each field a distinct
 * value so it can be found at its offset. Build prefills the buffer so that unwritten bytes would
 * show. The block also carries an inverted copy of its first 60 bytes, checks over its first 512
 * bytes and a second copy of them.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "link/download_block.h"
#include "link/param_block.h"
#include "packet_fixture.h"
#include "wire/byte_order.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

class DownloadBlockTest : public PacketFixture {
 protected:
  // Main flash 0xFFE0-0xFFFF holds the low byte of each address and NONMAIN byte i holds i * 7 +
  // 3, so a copied range can be told from any other by its values.
  DownloadBlockTest() {
    AppState& s = ctx->state;
    s.ChipName = "MSP430F5438A";
    s.ObjFileName = "/lines/a/image.hex";
    s.SnMode = 0x07;
    s.SnLength = 8;
    s.SnStep = 1;
    s.DevicesFound = 3;
    s.SnLow = 100;
    s.SnHigh = 0x01020304;
    s.SnAddress = 0x1880;
    s.CountLimitOn = 0x0F;
    s.CountLimit = 5000;
    s.ShownChecksum = {0x1234, 0xABCD};
    auto& main = ctx->images.MainImage;
    for (uint32_t a = 0xFFE0; a <= 0xFFFF; ++a) main[a] = static_cast<uint8_t>(a);
    auto& nonmain = ctx->images.NonmainImage;
    for (uint32_t i = 0; i < nonmain.size(); ++i) nonmain[i] = static_cast<uint8_t>(i * 7 + 3);
  }

  std::array<uint8_t, kDownloadBlockSize> Build(int channel) {
    std::array<uint8_t, kDownloadBlockSize> block;
    block.fill(0xEE);  // whatever the buffer held must not show through
    BuildDownloadBlock(*ctx, channel, block);
    return block;
  }

  // Copies count bytes from offset so that a field can be compared as a vector.
  static std::vector<uint8_t> Bytes(const std::array<uint8_t, kDownloadBlockSize>& block, size_t offset,
                                    size_t count) {
    return {block.begin() + static_cast<long>(offset), block.begin() + static_cast<long>(offset + count)};
  }
};

// Seeding 99 before both the reference BuildParamBlock and Build makes the random bytes inside the
// embedded parameter block match. Multi-byte fields are low byte first; the shown checksum at 192
// is its first half, then its second half.
TEST_F(DownloadBlockTest, FieldsAtTheirOffsets) {
  std::array<uint8_t, kParamBlockSize> param{};
  ctx->random.Seed(99);
  BuildParamBlock(ctx->state, ctx->random, param);
  ctx->random.Seed(99);
  const auto block = Build(0);

  EXPECT_EQ(Bytes(block, 0, 4), (std::vector<uint8_t>{'Z', 'W', 'L', 'P'}));
  EXPECT_EQ(Bytes(block, 4, 96), std::vector<uint8_t>(param.begin(), param.end()));
  EXPECT_EQ(block[100], 0x07);
  EXPECT_EQ(block[101], 8);
  EXPECT_EQ(GetLe32(block, 104), 0x1880u);
  EXPECT_EQ(GetLe32(block, 112), 0x01020304u);
  EXPECT_EQ(block[116], 0x0F);
  EXPECT_EQ(block[117], 0);
  EXPECT_EQ(GetLe32(block, 118), 5000u);
  EXPECT_EQ(Bytes(block, 122, 10), std::vector<uint8_t>(10, 0));
  EXPECT_EQ(Bytes(block, 192, 4), (std::vector<uint8_t>{0x34, 0x12, 0xCD, 0xAB}));
  std::vector<uint8_t> vectors;
  for (uint32_t a = 0xFFE0; a <= 0xFFFF; ++a) vectors.push_back(static_cast<uint8_t>(a));
  EXPECT_EQ(Bytes(block, 196, 32), vectors);
  EXPECT_EQ(Bytes(block, 228, 12), std::vector<uint8_t>(12, 0));
  const std::string chip = "MSP430F5438A";
  std::vector<uint8_t> chipField(chip.begin(), chip.end());
  chipField.resize(16, 0);
  EXPECT_EQ(Bytes(block, 240, 16), chipField);
  const std::string file = "/lines/a/image.hex";
  std::vector<uint8_t> fileField(file.begin(), file.end());
  fileField.resize(48, 0);
  EXPECT_EQ(Bytes(block, 256, 48), fileField);
  // Bytes 304-507 are only checked never to hold 0xFF.
  for (size_t i = 304; i < 508; ++i) EXPECT_LE(block[i], 254) << i;
}

// Bytes 132-191 repeat the first 60 bytes inverted. A 16-bit CRC at 508 and the low 16 bits of the
// byte sum at 510 close the first 512 bytes, bytes 512-1023 repeat those 512 bytes, and the first
// 1024 NONMAIN bytes follow.
TEST_F(DownloadBlockTest, ComplementChecksCopyAndNonmain) {
  const auto block = Build(0);
  for (size_t i = 0; i < 60; ++i) ASSERT_EQ(block[132 + i], static_cast<uint8_t>(~block[i])) << i;
  EXPECT_EQ(GetLe16(block, 508), Crc16(block, 0, 507));
  EXPECT_EQ(GetLe16(block, 510), static_cast<uint16_t>(AccSum(block, 0, 509)));
  EXPECT_EQ(Bytes(block, 512, 512), Bytes(block, 0, 512));
  EXPECT_EQ(Bytes(block, 1024, 1024),
            std::vector<uint8_t>(ctx->images.NonmainImage.begin(), ctx->images.NonmainImage.begin() + 1024));
}

// With SnLow 100 and step 1, each found channel's first number at 108 is SnLow plus its rank among
// the found channels times the step. The step written at 102 is 3 for SnStep 1 with three
// programmers, so the channels' numbers step over one another.
TEST_F(DownloadBlockTest, ProgrammersGetInterleavedSerialNumbers) {
  struct Case {
    std::vector<int> found;
    std::vector<uint32_t> firstNumbers;
  };
  // With a gap (C1, C3, C4) the numbers follow the rank, not the channel index,
  // so C4 does not start on C1's second number.
  const std::vector<Case> cases = {
      {{0, 1, 2}, {100, 101, 102}}, {{0, 2, 3}, {100, 101, 102}}, {{4, 7, 9}, {100, 101, 102}}};
  for (const Case& c : cases) {
    for (Channel& ch : ctx->channels) ch.ProgrammerFound = 0;
    for (int k : c.found) ctx->channels[k].ProgrammerFound = 1;
    for (size_t i = 0; i < c.found.size(); ++i) {
      SCOPED_TRACE(c.found[i]);
      const auto block = Build(c.found[i]);
      EXPECT_EQ(GetLe32(block, 108), c.firstNumbers[i]);
      EXPECT_EQ(GetLe16(block, 102), 3);
    }
  }
  // Channels 4, 7 and 9 are still marked from the last case, so channel 2 ranks third after 0 and
  // 1. 0xFFFFFFFF + 2 * 0x8000 wraps to 0xFFFF in 32 bits, and the step field, a multiple of
  // 0x8000 beyond 16 bits, keeps only 0x8000.
  for (int k : {0, 1}) ctx->channels[k].ProgrammerFound = 1;
  ctx->state.SnStep = 0x8000;
  ctx->state.SnLow = 0xFFFFFFFF;
  const auto block = Build(2);  // both kept to their widths
  EXPECT_EQ(GetLe16(block, 102), 0x8000);
  EXPECT_EQ(GetLe32(block, 108), 0xFFFFu);
}

// With the count limit off, the flag is 0 and CountLimit -1 is stored as four 0xFF bytes. An empty
// chip name is stored as '?' followed by zeros. A file name longer than 48 is cut with no
// terminator, as byte 303 holding 'x' shows.
TEST_F(DownloadBlockTest, NamesAreCutPaddedOrMarkedEmpty) {
  ctx->state.CountLimitOn = 0;
  ctx->state.CountLimit = -1;
  ctx->state.ChipName = "";
  ctx->state.ObjFileName = std::string(60, 'x');
  auto block = Build(0);
  EXPECT_EQ(block[116], 0);
  EXPECT_EQ(Bytes(block, 118, 4), std::vector<uint8_t>(4, 0xFF));
  std::vector<uint8_t> unnamed(16, 0);
  unnamed[0] = '?';
  EXPECT_EQ(Bytes(block, 240, 16), unnamed);
  EXPECT_EQ(Bytes(block, 256, 48), std::vector<uint8_t>(48, 'x'));
  EXPECT_EQ(block[304 - 1], 'x');

  ctx->state.ChipName = "MSPM0G3507SPTR-EXTRA";  // cut to 16
  ctx->state.ObjFileName = "";
  block = Build(0);
  EXPECT_EQ(Bytes(block, 240, 16), std::vector<uint8_t>({'M', 'S', 'P', 'M', '0', 'G', '3', '5', '0', '7',
                                                         'S', 'P', 'T', 'R', '-', 'E'}));
  std::vector<uint8_t> noFile(48, 0);
  noFile[0] = 0x3F;
  EXPECT_EQ(Bytes(block, 256, 48), noFile);
}

}  // namespace
}  // namespace quorlin
