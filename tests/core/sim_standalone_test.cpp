// The simulated programmer's standalone work and firmware upgrade, driven by
// the PC's own download and firmware builders.

#include <gtest/gtest.h>

#include "link/download_package.h"
#include "sim_fixture.h"
#include "wire/checks.h"

namespace quorlin {
namespace {

// Adds to SimFixture a full download sequence and a reader that turns progress reports into
// phase/result pairs.
class SimStandaloneTest : public SimFixture {
 protected:
  // Downloads the prepared chip's image to the programmer on channel 1 and resets it.
  void Download() {
    // The package header goes first, then main flash in 4 KB blocks, then the data block.
    // Standalone mode becomes active only after the reset that ends the sequence.
    ASSERT_TRUE(DownloadPackage(*ctx, 0, 0x1234));
    EXPECT_EQ(Result(), kResultAcknowledge);
    for (uint16_t kb = 0; kb < ctx->state.FlashSizeKB; kb += 4) {
      ASSERT_TRUE(DownloadMainBlock(ctx->channels, 0, ctx->state, ctx->images, kb));
      EXPECT_EQ(Result(), kResultAcknowledge);
    }
    ASSERT_TRUE(DownloadDataBlock(ctx->channels, 0, ctx->state, ctx->images));
    EXPECT_EQ(Result(), kResultAcknowledge);
    EXPECT_FALSE(programmer.StandaloneMode().Active());
    ASSERT_TRUE(ResetProgrammer(ctx->channels, 0));
    EXPECT_EQ(Result(), kResultAcknowledge);
  }

  // The progress reports sent since the last call: phase and result.
  std::vector<std::pair<uint8_t, uint8_t>> Reports() {
    // Each reply must be a progress report: first byte 0xFD, with eight bytes summing to zero mod
    // 256. Only the phase and result are kept.
    std::vector<std::pair<uint8_t, uint8_t>> reports;
    for (const Bytes& p : Replies()) {
      EXPECT_EQ(p[0], 0xFD);
      uint8_t sum = 0;
      for (size_t i = 0; i < 8; ++i) sum = static_cast<uint8_t>(sum + p[i]);
      EXPECT_EQ(sum, 0);
      reports.emplace_back(p[1], p[2]);
    }
    return reports;
  }
};

TEST_F(SimStandaloneTest, ProgramsChipsOnItsOwnWithInterleavedSerialNumbers) {
  Prepare("MSP430F149x");
  AppState& s = ctx->state;
  // With SnLow 100, SnStep 2 and three programmers found, each serialised chip's number rises by 2
  // × 3 = 6. CountLimit 2 is only enforced because CountLimitOn is set.
  s.DevicesFound = 3;
  s.SnMode = 3;
  s.SnLength = 4;
  s.SnStep = 2;
  s.SnLow = 100;
  s.SnAddress = 0x2000;
  s.CountLimitOn = 0x0F;
  s.CountLimit = 2;
  ctx->channels[0].StepState = StepCode::DownloadStart;
  Download();
  ASSERT_TRUE(programmer.StandaloneMode().Active());
  // An empty outcome lets a run pass; {0x31} makes that run end with result 0x31.
  programmer.StandaloneMode().SetOutcomes({{}, {0x31}, {}, {}});

  ASSERT_TRUE(programmer.RunStandaloneChip());
  const auto reports = Reports();
  ASSERT_GE(reports.size(), 5u);
  // Each run opens with phase 0x10 and closes with phase 0xF0 carrying its result, where 0x06
  // means success.
  EXPECT_EQ(reports.front().first, 0x10);
  EXPECT_EQ(reports.back(), std::make_pair(uint8_t{0xF0}, uint8_t{0x06}));
  // Each 4 KB block sends one phase 0x40 report. Rounding up, 60 KB gives (60 + 3) / 4 = 15
  // blocks.
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](auto r) { return r.first == 0x40; }),
            (s.FlashSizeKB + 3) / 4);
  // The chip holds the image with its serial number in place.
  auto main = programmer.Chip().Main();
  // SnLength 4 stores the serial as a little-endian 32-bit value at SnAddress. Copying those four
  // bytes back from the image lets the rest of flash be compared.
  EXPECT_EQ(GetLe32(main, 0x2000), 100u);
  main[0x2000] = ctx->images.MainImage[0x2000];
  main[0x2001] = ctx->images.MainImage[0x2001];
  main[0x2002] = ctx->images.MainImage[0x2002];
  main[0x2003] = ctx->images.MainImage[0x2003];
  EXPECT_TRUE(ChipHoldsImage());

  ASSERT_TRUE(programmer.RunStandaloneChip());
  EXPECT_EQ(Reports().back(), std::make_pair(uint8_t{0xF0}, uint8_t{0x31}));
  ASSERT_TRUE(programmer.RunStandaloneChip());
  // Called only to empty `sent` before the next run.
  Reports();
  // Two good chips reach the count limit: the fourth outcome never runs.
  EXPECT_FALSE(programmer.RunStandaloneChip());
  const auto& runs = programmer.StandaloneMode().Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].Serial, 100u);
  EXPECT_FALSE(runs[1].HasSerial);
  EXPECT_EQ(runs[2].Serial, 106u);  // stride: step x programmers found
}

// A package block that fails its own checks is refused with kResultPacketCheckError, and the
// programmer keeps answering afterwards.
TEST_F(SimStandaloneTest, RefusesADamagedPackageAndStaysOnline) {
  Prepare("MSP430F149x");
  ASSERT_TRUE(DownloadPackage(*ctx, 0, 0x0101));
  Replies();
  // The same package unscrambled with the wrong key fails the block's checks.
  Bytes packet = SentPacket(0);
  packet[1] ^= 0x01;
  // The CRC-16 is recomputed after the change so the frame still decodes. The refusal then comes
  // from the package's contents, not from link damage.
  const uint16_t check = Crc16(packet, 0, static_cast<uint32_t>(packet.size() - 3));
  PutLe16(packet, packet.size() - 2, check);
  Bytes frame(MaxFrameSize(packet.size()));
  // EncodeFrame fills a buffer sized by MaxFrameSize and returns the length it used; resize trims
  // the unused tail.
  frame.resize(EncodeFrame(packet, frame));
  programmer.Receive(frame);
  EXPECT_EQ(Result(), kResultPacketCheckError);
  ASSERT_TRUE(ResetProgrammer(ctx->channels, 0));
  EXPECT_EQ(Result(), kResultAcknowledge);
  EXPECT_TRUE(programmer.StandaloneMode().Active());  // the first, good package stays
}

// An MSPM0 download keeps NONMAIN, the flash driver and the data flash image in the programmer's
// store.
TEST_F(SimStandaloneTest, Mspm0DownloadKeepsDriverDataFlashAndNonmain) {
  Prepare("MSPM0G3507xx");
  ctx->images.NonmainImage[0x10] = 0x42;
  for (size_t i = 0; i < 4096; ++i) ctx->images.DataFlashImage[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(DownloadPackage(*ctx, 0, 7));
  EXPECT_EQ(Result(), kResultAcknowledge);
  ASSERT_TRUE(DownloadDriver(ctx->channels, 0, ctx->state, ctx->images));
  EXPECT_EQ(Result(), kResultAcknowledge);
  ASSERT_TRUE(DownloadDataBlock(ctx->channels, 0, ctx->state, ctx->images, 0));
  EXPECT_EQ(Result(), kResultAcknowledge);
  const sim::Standalone& stored = programmer.StandaloneMode();
  EXPECT_EQ(stored.StoredNonmain()[0x10], 0x42);
  EXPECT_EQ(stored.StoredDriver().size(), 2048u);
  ASSERT_FALSE(stored.StoredDataFlash().empty());
  // The image byte is static_cast<uint8_t>(4095), which is 0xFF, so the stored last byte matches
  // what was sent.
  EXPECT_EQ(stored.StoredDataFlash()[4095], 0xFF);
}

// A programmer whose model text says it awaits firmware refuses chip commands as unknown. It
// refuses FirmwareFinish until blocks arrive. Finishing after four 2048-byte blocks switches it to
// the default model, where chip commands work.
TEST_F(SimStandaloneTest, FirmwareUpgradeThenTheNormalModel) {
  programmer.SetModelText(sim::kAwaitingFirmwareModel);
  Prepare("MSP430F149x");
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kStatusUnknownCommand);
  ASSERT_TRUE(FirmwareFinish(ctx->channels, 0));
  EXPECT_EQ(Result(), kStatusCommandFailed);  // no firmware yet

  std::vector<uint8_t> firmware(0x10000);
  // The pattern varies with both the low and high bytes of the index, so a misplaced block would
  // not compare equal.
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  for (uint16_t block = 0; block < 4; ++block) {
    ASSERT_TRUE(FirmwareBlock(ctx->channels, 0, ctx->random, block, firmware));
    EXPECT_EQ(Result(), kResultAcknowledge);
  }
  const auto memory = programmer.FirmwareMemory();
  for (size_t i = 0; i < 4 * 2048; ++i)
    if (i % 4 != 3) {
      ASSERT_EQ(memory[i], firmware[i]) << i;  // every fourth byte travels as zero
    }
  EXPECT_EQ(programmer.ModelText(), sim::kAwaitingFirmwareModel);
  ASSERT_TRUE(FirmwareFinish(ctx->channels, 0));
  EXPECT_EQ(Result(), kResultAcknowledge);
  EXPECT_EQ(programmer.ModelText(), sim::kDefaultModelText);
  EXPECT_EQ(Chip(ChipOperation::BlankCheck, StepCode::BlankCheck), kResultAcknowledge);
}

}  // namespace
}  // namespace quorlin
