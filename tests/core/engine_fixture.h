#pragma once
// A context for the operation engine: open in-memory ports, a chosen chip,
// and helpers that answer a channel, let time pass and read its lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chips/chip_selection.h"
#include "link/receive_path.h"
#include "link_test_support.h"
#include "ops/watchdog.h"
#include "packet_fixture.h"

namespace quorlin {

class EngineFixture : public PacketFixture {
 protected:
  void ChooseChip(const std::string& name) {
    std::string error;
    ASSERT_TRUE(SelectChipByName(*ctx, name, error)) << error;
  }
  // Channels 0..count-1 listed and connected.
  void Connect(int count) {
    ctx->state.ChannelCount = static_cast<uint8_t>(count);
    for (int k = 0; k < count; ++k) ctx->channels[k].Connected = 1;
  }
  void Answer(int channel, const std::vector<uint8_t>& packet) {
    OnReceiveData(*ctx, channel, testing_support::Framed(packet));
  }
  // A status reply to a command: two payload bytes, the first the status.
  void AnswerStatus(int channel, uint8_t status, uint8_t code = 0x93) {
    Answer(channel, testing_support::Reply(code, {status, 0}));
  }
  void Tick(int ticks) {
    for (int i = 0; i < ticks; ++i) WatchdogTick(*ctx);
  }
  // The texts the channel posted, without time stamp and channel prefix.
  std::vector<std::string> ChannelLines(int channel) const {
    const std::string tag = " C" + std::to_string(channel + 1) + ": ";
    std::vector<std::string> lines;
    for (const std::string& line : ctx->panel.Lines()) {
      const size_t at = line.find(tag);
      if (line.starts_with("> ") && at != std::string::npos && at <= 12)
        lines.push_back(line.substr(at + tag.size()));
    }
    return lines;
  }
  std::string LastLine(int channel) const {
    const auto lines = ChannelLines(channel);
    return lines.empty() ? std::string() : lines.back();
  }
  const Gauge& GaugeOf(int channel) const { return ctx->controls.Gauges[channel]; }
  Channel& Ch(int channel) { return ctx->channels[channel]; }
};

}  // namespace quorlin
