#pragma once
// The engine against in-process simulated programmers: channel k's port
// carries what the PC sends straight to programmer k (and keeps a copy),
// and the programmers' answers reach the receive path when Pump runs.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "ops/object_file_load.h"
#include "sim_programmer.h"

namespace quorlin {

class EngineSimFixture : public EngineFixture {
 protected:
  // count programmers, each with a blank chip, on channels 0..count-1.
  void AttachProgrammers(int count) {
    Connect(count);
    for (int k = 0; k < count; ++k) {
      programmers[k] = std::make_unique<sim::Programmer>();
      programmers[k]->Chip().InsertBlank();
      Port(k).SetTransmitSink([this, k](const uint8_t* data, size_t size) {
        programmers[k]->Receive(std::span<const uint8_t>(data, size));
      });
      programmers[k]->SetTransmit([this, k](std::span<const uint8_t> bytes) {
        pending[k].insert(pending[k].end(), bytes.begin(), bytes.end());
      });
    }
  }
  void TearDown() override {
    for (int k = 0; k < kChannelCount; ++k)
      if (programmers[k]) programmers[k]->SetTransmit(nullptr);
  }

  // Delivers answers until no programmer has anything more to say.
  void Pump() {
    for (bool any = true; any;) {
      any = false;
      for (int k = 0; k < kChannelCount; ++k) {
        if (pending[k].empty()) continue;
        any = true;
        const std::vector<uint8_t> bytes = std::exchange(pending[k], {});
        for (size_t at = 0; at < bytes.size(); at += kRxChunkMax)
          OnReceiveData(
              *ctx, k, std::span<const uint8_t>(bytes.data() + at, std::min(kRxChunkMax, bytes.size() - at)));
      }
    }
  }

  void LoadFile(const std::string& name) {
    const std::string path = std::string(QUORLIN_TEST_DATA_DIR) + "/objfiles/" + name;
    ASSERT_EQ(LoadObjectFileAt(*ctx, path, kReadPastBadLines).Result, ObjectFileLoad::Outcome::Loaded);
    ctx->panel.Clear();
  }

  // (code, parameter word) of every packet the channel sent since the last call.
  std::vector<std::pair<int, int>> SentCommands(int channel) {
    std::vector<std::pair<int, int>> commands;
    for (const auto& packet : DecodeSent(channel))
      commands.emplace_back(packet[0], packet[1] | (packet[2] << 8));
    return commands;
  }
  std::vector<std::vector<uint8_t>> DecodeSent(int channel) {
    const std::vector<uint8_t> bytes = Port(channel).TakeSent();
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> raw(MaxFrameSize(kPacketBufSize));
    std::vector<uint8_t> packet(kPacketBufSize);
    size_t pos = 0;
    size_t rawLength = 0;
    while (ExtractFrame(bytes, pos, raw, rawLength)) {
      const DecodeResult decoded = DecodeFrame(std::span(raw).first(rawLength), packet);
      packets.emplace_back(packet.begin(), packet.begin() + static_cast<long>(decoded.Length));
    }
    return packets;
  }

  bool ChipHoldsImage(int channel, uint32_t first, uint32_t last) const {
    const auto chip = programmers[channel]->Chip().Main();
    return std::equal(chip.begin() + first, chip.begin() + last + 1, ctx->images.MainImage.begin() + first);
  }

  std::array<std::unique_ptr<sim::Programmer>, kChannelCount> programmers;
  std::array<std::vector<uint8_t>, kChannelCount> pending;
};

}  // namespace quorlin
