/*
 * Checks that BuildParamBlock puts each AppState field at a fixed offset in the parameter block,
 * with words and double words low byte first. The expected bytes also show a constant at offset 3,
 * three bytes taken from the random source, and zeros in the bytes no field uses.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "link/param_block.h"
#include "seams/random.h"
#include "test_context.h"

namespace quorlin {
namespace {

TEST(BuildParamBlock, EveryFieldAtItsOffset) {
  testing::TestContext t;
  AppState& s = t.ctx.state;
  s.ParamByte0 = 0xA1;
  s.ChipFlags = 0xA2;
  s.InfoSegCount = 0xA3;
  s.FamilyCode = 0xA4;
  s.ChipVariant = 0xA5;
  s.AutoDetect = 0x0F;
  s.ChipInDelay = 0xB1;
  s.ChipOutDelay = 0xB2;
  s.OptFlags = 0xB3;
  s.M0SubFamily = 0xB4;
  s.FlashSizeKB = 0x0102;
  s.InfoFlashSize = 0x0304;
  s.ParamWord20 = 0x0506;
  s.ParamWord22 = 0x0708;
  s.MainFlashStart = 0x11121314;
  s.InfoFlashStart = 0x21222324;
  s.IfaceFlags = 0xC1;
  s.FuseMode = 0xC2;
  s.EraseAreas = 0xC3;
  s.FamilyFlags = 0xC4;
  s.EraseCtlWord = 0x3132;
  s.BslFlashStart = 0x4142;
  s.BslFlashEnd = 0x5152;
  s.MainFlashEnd = 0x61626364;
  s.PowerOnDelay = 0xD1;
  s.PowerOffDelay = 0xD2;
  s.MainCrc16 = 0x7172;
  s.MainAcc16 = 0x7374;
  s.InfoCrc16 = 0x7576;
  s.InfoAcc16 = 0x7778;
  s.BslCrc16 = 0x797A;
  s.BslAcc16 = 0x7B7C;
  s.TckSpeed = 0x8182;
  s.SbwDelay = 0x8384;
  s.ImageCrc32 = 0x91929394;
  s.BlankCrc32 = 0x95969798;
  s.NonmainCrc16 = 0xE1E2;
  s.NonmainAcc16 = 0xE3E4;

  // The builder's random bytes are predicted by replaying seed 31 on a second generator in the
  // same draw order: one Byte for offset 6, then a Word whose low byte lands at offset 10, then a
  // Word whose high byte lands at offset 11. Changing the builder's draw order breaks this
  // prediction.
  RandomSource expected;
  expected.Seed(31);
  const uint8_t random6 = expected.Byte();
  const uint8_t random10 = static_cast<uint8_t>(expected.Word());
  const uint8_t random11 = static_cast<uint8_t>(expected.Word() >> 8);

  // Prefilling with 0xEE makes any byte the builder leaves unwritten show up, so the zeros
  // expected at offsets 8, 9 and 76 onward prove the builder writes them.
  std::array<uint8_t, kParamBlockSize> block;
  block.fill(0xEE);
  t.ctx.random.Seed(31);
  BuildParamBlock(t.ctx.state, t.ctx.random, block);

  // FlashSizeKB 0x0102 becomes 0x02, 0x01 at offset 16, and MainFlashStart 0x11121314 becomes
  // 0x14, 0x13, 0x12, 0x11 at offset 24.
  const std::vector<uint8_t> want = {
      0xA1, 0xA2, 0xA3,     0x0D,     0xA4, 0xA5, random6, 0x0F,  // 0
      0x00, 0x00, random10, random11, 0xB1, 0xB2, 0xB3,    0xB4,  // 8
      0x02, 0x01, 0x04,     0x03,     0x06, 0x05, 0x08,    0x07,  // 16
      0x14, 0x13, 0x12,     0x11,     0x24, 0x23, 0x22,    0x21,  // 24
      0xC1, 0xC2, 0xC3,     0xC4,     0x32, 0x31, 0x42,    0x41,  // 32
      0x52, 0x51, 0x64,     0x63,     0x62, 0x61, 0xD1,    0xD2,  // 40
      0x72, 0x71, 0x74,     0x73,     0x76, 0x75, 0x78,    0x77,  // 48
      0x7A, 0x79, 0x7C,     0x7B,     0x82, 0x81, 0x84,    0x83,  // 56: the BSL check before the BSL sum
      0x94, 0x93, 0x92,     0x91,     0x98, 0x97, 0x96,    0x95,  // 64
      0xE2, 0xE1, 0xE4,     0xE3,     0x00, 0x00, 0x00,    0x00,  // 72
      0x00, 0x00, 0x00,     0x00,     0x00, 0x00, 0x00,    0x00,  // 80
      0x00, 0x00, 0x00,     0x00,     0x00, 0x00, 0x00,    0x00,  // 88
  };
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), want);
}

}  // namespace
}  // namespace quorlin
