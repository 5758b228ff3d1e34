#pragma once
// Simulated programmers wired in-process to chosen channels of an engine
// context, a loaded image, and a pump that lets the exchange run until every
// programmer is quiet.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "image/checksums.h"
#include "link/param_block.h"
#include "ops/checksum_display.h"
#include "sim_link.h"
#include "sim_programmer.h"
#include "wire/byte_order.h"

namespace quorlin {

class TransferFixture : public EngineFixture {
 protected:
  // Programmers on `channels`, found by the last search; `listed` port slots.
  void Attach(const std::vector<int>& channels, int listed) {
    ctx->state.ChannelCount = static_cast<uint8_t>(listed);
    for (int k : channels) {
      programmers[k] = std::make_unique<sim::Programmer>();
      links[k] = std::make_unique<sim::SimLink>(*ctx, k, *programmers[k]);
      Ch(k).Connected = 1;
      Ch(k).ProgrammerFound = 1;
    }
    ctx->state.DevicesFound = static_cast<uint8_t>(channels.size());
  }

  // Chooses the chip and loads a patterned image into its main flash (and a
  // small driver for chips that need one).
  void LoadImage(const std::string& chip) {
    ChooseChip(chip);
    AppState& s = ctx->state;
    if (s.UsesFlashDriver) {
      s.DriverLoaded = 1;
      s.DriverFileSize = 144;
      for (uint32_t d = 32; d <= 48; d += 4) {
        PutLe16(ctx->images.DriverImage, d, 64);
        PutLe16(ctx->images.DriverImage, d + 2, 16);
      }
    }
    for (uint32_t a = s.MainFlashStart; a <= s.MainFlashEnd; ++a)
      ctx->images.MainImage[a] = static_cast<uint8_t>(a * 7 + (a >> 9));
    s.ObjFileName = "image.hex";
    UpdateMainChecksums(*ctx);
  }

  // Delivers replies until no programmer has anything left to say.
  void Settle() {
    for (int round = 0; round < 100000; ++round) {
      size_t moved = 0;
      for (auto& link : links)
        if (link) moved += link->Pump();
      if (moved == 0) return;
    }
    FAIL() << "the exchange never settled";
  }

  sim::Programmer& Sim(int channel) { return *programmers[channel]; }

  std::array<std::unique_ptr<sim::Programmer>, kChannelCount> programmers;
  std::array<std::unique_ptr<sim::SimLink>, kChannelCount> links;
};

}  // namespace quorlin
