// The simulated programmer against the PC's own command builders: the chip
// model behind every chip command, reply shapes, protection and refusals.

#include <gtest/gtest.h>

#include "image/checksums.h"
#include "link/command_packets.h"
#include "link/dssm_commands.h"
#include "link/param_block.h"
#include "ops/chip_selection.h"
#include "packet_fixture.h"
#include "sim_fixture.h"
#include "sim_programmer.h"
#include "state/step_codes.h"
#include "wire/byte_order.h"

namespace quorlin {
namespace {

using SimChipModelTest = SimFixture;

// A fresh MSP430 reads blank, takes the whole image, and then no longer reads blank. Chip() sets
// the channel's step before building each command, so every reply is judged for that step.
TEST_F(SimChipModelTest, Msp430BlankEraseProgramVerify) {
  Prepare("MSP430F149x");
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kResultAcknowledge);
  EXPECT_EQ(ProgramAll(), kResultAcknowledge);
  EXPECT_TRUE(ChipHoldsImage());
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kStatusNotBlank);

  // Verify: a data reply with the 16-bit sum at packet bytes 10-11 and the check at 12-13.
  ctx->channels[0].StepState = StepCode::Verify;
  // Verify is built directly, not through Chip(), because its reply is a data packet to be read,
  // not only a status.
  ASSERT_TRUE(ChipCommand(*ctx, 0, ChipOperation::Verify));
  const Bytes verify = OnlyReply();
  EXPECT_EQ(CheckPacket(verify), kResultOk);
  // The programmer sums what its flash holds. Matching MainAcc16 and MainCrc16, which
  // UpdateMainChecksums derived from the image in Prepare, shows the chip and the image agree.
  EXPECT_EQ(GetLe16(verify, 10), ctx->state.MainAcc16);
  EXPECT_EQ(GetLe16(verify, 12), ctx->state.MainCrc16);

  // Flash only clears bits: other data over programmed flash does not read back.
  ctx->images.MainImage[ctx->state.MainFlashStart] ^= 0xFF;
  // Inverting the image's first byte asks some bits to go from 0 back to 1, which programming
  // cannot do, so read-back fails. ProgramAll returns this last bad status. After an erase sets
  // every bit to 1 again, the altered image programs cleanly.
  EXPECT_EQ(ProgramAll(), kStatusProgramVerifyError);
  EXPECT_EQ(Chip(ChipOperation::Erase, StepCode::Erase), kResultAcknowledge);
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kResultAcknowledge);
  EXPECT_EQ(ProgramAll(), kResultAcknowledge);
  EXPECT_TRUE(ChipHoldsImage());
}

TEST_F(SimChipModelTest, Msp430EraseAreasAndInformationMemory) {
  Prepare("MSP430F149x");
  const AppState& s = ctx->state;
  // Writes through `main` reach the simulated flash, and erases show up in it. The marks below
  // depend on it being a live view of the chip.
  auto main = programmer.Chip().Main();
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck),
            kResultAcknowledge);  // the programmer learns the map
  // The information write lands its first bytes on the information memory.
  Port(0).TakeSent();
  ctx->channels[0].StepState = StepCode::ProgramInfo;
  ASSERT_TRUE(ProgramInfoBlock(ctx->channels, 0, ctx->state, ctx->images));
  EXPECT_EQ(Result(), kResultAcknowledge);
  const auto infoPacket = SentPacket(0);
  // 8 header bytes, 4096 data bytes and a 2-byte check give 4106 bytes.
  ASSERT_EQ(infoPacket.size(), 8 + 4096 + 2u);
  EXPECT_TRUE(
      std::equal(main.begin() + s.InfoFlashStart, main.begin() + s.InfoFlashEnd + 1, infoPacket.begin() + 8));
  // The byte just past the information memory stays erased, showing the write is clipped to
  // InfoFlashStart..InfoFlashEnd.
  EXPECT_EQ(main[s.InfoFlashEnd + 1], 0xFF);
  // The marks in the information memory and the BSL area let each following erase show which areas
  // it touched.
  main[s.InfoFlashStart + 1] = 0x01;

  main[s.BslFlashStart] = 0x00;
  ctx->state.EraseAreas = 0;  // information and BSL areas kept
  EXPECT_EQ(Chip(ChipOperation::Erase, StepCode::Erase), kResultAcknowledge);
  EXPECT_EQ(main[s.InfoFlashStart + 1], 0x01);
  EXPECT_EQ(main[s.BslFlashStart], 0x00);
  ctx->state.EraseAreas = 0x3F;  // both erased
  EXPECT_EQ(Chip(ChipOperation::Erase, StepCode::Erase), kResultAcknowledge);
  EXPECT_EQ(main[s.InfoFlashStart + 1], 0xFF);
  EXPECT_EQ(main[s.BslFlashStart], 0xFF);

  // BSL block: only the BSL area of the 4 KB from 0x1000 is written.
  for (uint32_t a = 0x1000; a < 0x2000; ++a) ctx->images.MainImage[a] = 0x5A;
  ctx->channels[0].StepState = StepCode::ProgramBsl;
  ASSERT_TRUE(ProgramBslBlock(ctx->channels, 0, ctx->state, ctx->images, 0));
  EXPECT_EQ(Result(), kResultAcknowledge);
  // Whether BslFlashStart lies inside the 4 KB starting at 0x1000 depends on the chip map. Inside,
  // the byte takes the 0x5A fill; outside, it stays 0xFF.
  EXPECT_EQ(main[s.BslFlashStart], s.BslFlashStart >= 0x1000 ? 0x5A : 0xFF);
}

// FuseMode 0 leaves the fuse intact and 0x0F blows it; the status of the lock-bit write reports
// which happened.
TEST_F(SimChipModelTest, Msp430LockBits) {
  Prepare("MSP430F149x");
  ctx->state.FuseMode = 0;
  EXPECT_EQ(Chip(ChipOperation::WriteLockBits, StepCode::WriteConfig), kStatusFuseIntact);
  ctx->state.FuseMode = 0x0F;
  EXPECT_EQ(Chip(ChipOperation::WriteLockBits, StepCode::WriteConfig), kStatusFuseBlown);
  // A blown fuse shuts the chip off for good.
  EXPECT_EQ(Chip(ChipOperation::Erase, StepCode::Erase), kStatusFuseBlown);
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kStatusFuseBlown);
  // Replacing the chip with a blank one clears the blown-fuse state, so the next blank check is
  // acknowledged.
  programmer.Chip().InsertBlank();
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kResultAcknowledge);
}

// On MSPM0 the verify layout follows IfaceFlags. With 0x20 it carries the 16-bit sum at bytes
// 10-11 and the check at 14-15. With 0x03 it carries the image's CRC-32, high half at 10-11 and
// low half at 12-13.
TEST_F(SimChipModelTest, Mspm0VerifyShapeFollowsTheInterface) {
  Prepare("MSPM0G3507xx");
  EXPECT_EQ(ProgramAll(), kResultAcknowledge);
  EXPECT_TRUE(ChipHoldsImage());
  struct Case {
    uint8_t iface;
    bool crc32;
  };
  for (const Case c : {Case{0x20, false}, Case{0x03, true}}) {
    SCOPED_TRACE(c.iface);
    ctx->state.IfaceFlags = c.iface;
    ctx->channels[0].StepState = StepCode::Verify;
    ASSERT_TRUE(ChipCommand(*ctx, 0, ChipOperation::Verify));
    const Bytes verify = OnlyReply();
    if (c.crc32) {
      EXPECT_EQ(GetLe16(verify, 10), ctx->state.ImageCrc32 >> 16);
      EXPECT_EQ(GetLe16(verify, 12), ctx->state.ImageCrc32 & 0xFFFF);
    } else {
      EXPECT_EQ(GetLe16(verify, 10), ctx->state.MainAcc16);
      EXPECT_EQ(GetLe16(verify, 14), ctx->state.MainCrc16);
    }
  }
}

TEST_F(SimChipModelTest, Mspm0ReadProtectionUntilDssm) {
  Prepare("MSPM0G3507xx");
  // Copies the first 512 NONMAIN bytes before anything is written, so the factory reset can be
  // compared against them.
  const Bytes factory(programmer.Chip().Nonmain().begin(), programmer.Chip().Nonmain().begin() + 512);
  PutLe16(ctx->images.NonmainImage, 4, 0xFFFF);  // debug access disabled
  ctx->channels[0].StepState = StepCode::WriteConfig;
  // Setting the 16-bit word at offset 4 to 0xFFFF read-protects the chip once NONMAIN is written.
  // Blank check and erase are then refused until a DSSM factory reset.
  ASSERT_TRUE(WriteNonmain(*ctx, 0));
  EXPECT_EQ(Result(), kResultAcknowledge);
  EXPECT_EQ(programmer.Chip().GetProtection(), sim::Protection::ReadProtected);
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kStatusReadProtected);
  EXPECT_EQ(Chip(ChipOperation::Erase, StepCode::Erase), kStatusReadProtected);

  ctx->channels[0].StepState = StepCode::Dssm;
  ASSERT_TRUE(DssmCommand(ctx->channels, 0, ctx->state, ctx->random, DssmOperation::FactoryReset));
  EXPECT_EQ(Result(), kResultAcknowledge);
  EXPECT_EQ(programmer.Chip().GetProtection(), sim::Protection::None);
  // The factory reset lifts the protection and puts the saved NONMAIN bytes back.
  EXPECT_TRUE(std::equal(factory.begin(), factory.end(), programmer.Chip().Nonmain().begin()));
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kResultAcknowledge);

  // Mass erase clears main flash and leaves NONMAIN as it is.
  EXPECT_EQ(ProgramAll(), kResultAcknowledge);
  ASSERT_TRUE(DssmCommand(ctx->channels, 0, ctx->state, ctx->random, DssmOperation::MassErase));
  EXPECT_EQ(Result(), kResultAcknowledge);
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kResultAcknowledge);
}

// Reads back main flash blocks, the information area, an arbitrary address range and the BSL area.
// Each reply's 16-bit length sits at bytes 6-7 and its data starts at byte 8.
TEST_F(SimChipModelTest, ReadBack) {
  Prepare("MSP430F149x");
  const AppState& s = ctx->state;
  EXPECT_EQ(ProgramAll(), kResultAcknowledge);
  auto main = programmer.Chip().Main();
  // The information bytes are written straight into the chip after programming, so matching them
  // proves the reply comes from the chip, not the image.
  for (uint32_t a = s.InfoFlashStart; a <= s.InfoFlashEnd; ++a) main[a] = static_cast<uint8_t>(~a);

  ctx->channels[0].StepState = StepCode::ReadMain;
  ASSERT_TRUE(ReadMainBlock(*ctx, 0, 4));
  const Bytes block = OnlyReply();
  ASSERT_EQ(GetLe16(block, 6), kImageBlockSize);
  // Main blocks begin on the 16-byte row holding MainFlashStart, and block 4 starts 4096 bytes
  // later. For a start of 0x1108 that gives 0x1100 + 4096 = 0x2100.
  const uint32_t from = s.MainFlashStart - s.MainFlashStart % 16 + 4096;
  EXPECT_TRUE(std::equal(block.begin() + 8, block.begin() + 8 + 4096, main.begin() + from));

  ctx->channels[0].StepState = StepCode::ReadInfo;
  ASSERT_TRUE(ChipCommand(*ctx, 0, ChipOperation::ReadConfig));
  const Bytes info = OnlyReply();
  // The information reply holds InfoSegCount segments of 128 bytes each; two segments give 256
  // bytes.
  ASSERT_EQ(GetLe16(info, 6), s.InfoSegCount * 128);
  EXPECT_TRUE(
      std::equal(info.begin() + 8, info.begin() + 8 + s.InfoSegCount * 128, main.begin() + s.InfoFlashStart));

  // Reads come back in whole 16-byte rows. Twenty bytes from 0x1230 end at 0x1243, which touches
  // rows 0x1230 and 0x1240, so the reply is 32 bytes.
  ASSERT_TRUE(ReadAtAddress(ctx->channels, 0, ctx->state, ctx->random, 0x1230, 20));
  const Bytes dump = OnlyReply();
  ASSERT_EQ(GetLe16(dump, 6), 32);  // whole rows
  EXPECT_TRUE(std::equal(dump.begin() + 8, dump.begin() + 40, main.begin() + 0x1230));
  // A range starting at 0x1FFFF0 runs past the map and is refused with a status, not data.
  ASSERT_TRUE(ReadAtAddress(ctx->channels, 0, ctx->state, ctx->random, 0x1FFFF0, 1024));
  EXPECT_EQ(Result(), kStatusAddressOutOfRange);

  ctx->channels[0].StepState = StepCode::ReadBsl;
  ASSERT_TRUE(ReadBslBlock(*ctx, 0, 0));
  // The BSL reply covers whole rows from BslFlashStart to BslFlashEnd. A range of 0x0C00..0x0FFF
  // gives (0x3FF / 16 + 1) * 16 = 1024 bytes.
  EXPECT_EQ(GetLe16(OnlyReply(), 6), ((s.BslFlashEnd - s.BslFlashStart) / 16 + 1u) * 16);
}

}  // namespace
}  // namespace quorlin
