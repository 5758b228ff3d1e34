#pragma once
// An in-process simulated programmer on channel 1 of a packet fixture: what
// the PC's builders send reaches it at once; its replies are collected
// undelivered, so a test reads them as packets.

#include <gtest/gtest.h>

#include "image/checksums.h"
#include "link/command_packets.h"
#include "ops/checksum_display.h"
#include "ops/chip_selection.h"
#include "ops/collect_settings.h"
#include "packet_fixture.h"
#include "sim_programmer.h"
#include "state/step_codes.h"
#include "wire/byte_order.h"

namespace quorlin {

using Bytes = std::vector<uint8_t>;

class SimFixture : public PacketFixture {
 protected:
  SimFixture() {
    Port(0).SetTransmitSink([this](const uint8_t* data, size_t size) {
      programmer.Receive(std::span<const uint8_t>(data, size));
    });
    programmer.SetTransmit(
        [this](std::span<const uint8_t> bytes) { sent.insert(sent.end(), bytes.begin(), bytes.end()); });
  }

  // Chooses the chip, fills its main flash with a pattern and runs the collect step.
  void Prepare(const std::string& chip) {
    std::string error;
    ASSERT_TRUE(SelectChipByName(*ctx, chip, error)) << error;
    if (ctx->state.UsesFlashDriver) {
      // A driver whose five pieces are 16 bytes each: the programmer passes them on unread.
      ctx->state.DriverLoaded = 1;
      for (uint32_t d = 32; d <= 48; d += 4) {
        PutLe16(ctx->images.DriverImage, d, 64);
        PutLe16(ctx->images.DriverImage, d + 2, 16);
      }
    }
    const AppState& s = ctx->state;
    for (uint32_t a = s.MainFlashStart; a <= s.MainFlashEnd; ++a)
      ctx->images.MainImage[a] = static_cast<uint8_t>(a * 7 + (a >> 9));
    UpdateMainChecksums(*ctx);
    ASSERT_TRUE(CollectSettings(*ctx));
  }

  // The replies the programmer sent since the last call, decoded.
  std::vector<Bytes> Replies() {
    std::vector<Bytes> packets;
    Bytes raw(MaxFrameSize(kPacketBufSize));
    Bytes packet(kPacketBufSize);
    size_t pos = 0;
    size_t rawLength = 0;
    while (ExtractFrame(sent, pos, raw, rawLength)) {
      const DecodeResult decoded = DecodeFrame(std::span(raw).first(rawLength), packet);
      EXPECT_EQ(decoded.Result, kResultOk);
      packets.emplace_back(packet.begin(), packet.begin() + static_cast<long>(decoded.Length));
    }
    sent.clear();
    return packets;
  }
  Bytes OnlyReply() {
    auto replies = Replies();
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Bytes(10, 0xEE) : replies.front();
  }
  uint8_t Result() { return CheckPacket(OnlyReply()); }

  uint8_t Chip(ChipOperation operation, StepCode step) {
    ctx->channels[0].StepState = step;
    EXPECT_TRUE(ChipCommand(*ctx, 0, operation));
    return Result();
  }
  // Programs every block of main flash; the last bad status, or the ack.
  uint8_t ProgramAll() {
    ctx->channels[0].StepState = StepCode::ProgramMain;
    uint8_t last = kResultAcknowledge;
    for (uint16_t kb = 0; kb < ctx->state.FlashSizeKB; kb += 4) {
      EXPECT_TRUE(ProgramMainBlock(*ctx, 0, kb));
      const uint8_t r = Result();
      if (r != kResultAcknowledge) last = r;
    }
    return last;
  }
  bool ChipHoldsImage() {
    const AppState& s = ctx->state;
    const auto main = programmer.Chip().Main();
    return std::equal(main.begin() + s.MainFlashStart, main.begin() + s.MainFlashEnd + 1,
                      ctx->images.MainImage.begin() + s.MainFlashStart);
  }

  sim::Programmer programmer;
  Bytes sent;
};

}  // namespace quorlin
