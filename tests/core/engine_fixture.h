#pragma once
// A context for the operation engine: open in-memory ports, a chosen chip,
// and helpers that answer a channel, let time pass and read its lines.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/port_events.h"
#include "image/driver_file.h"
#include "link_test_support.h"
#include "ops/chip_selection.h"
#include "ops/watchdog.h"
#include "packet_fixture.h"
#include "wire/byte_order.h"
#include "wire/checks.h"
#include "wire/protocol.h"

namespace quorlin {

class EngineFixture : public PacketFixture {
 protected:
  // A program folder holding a flash driver, so MSPM0 chips can be chosen.
  EngineFixture() {
    static int made = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("quorlin_engine_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
    std::filesystem::create_directories(dir_ / "OrvaneDRVs");
    const std::vector<uint8_t> data(2000, 0x5A);
    const std::array<uint8_t, kDriverKeySize> key{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    const auto file = BuildDriverFile(data, key, EvenDriverDescriptors(data.size()));
    std::ofstream out(dir_ / "OrvaneDRVs" / "MSPM0LXFDRV.QDR", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
    ctx->state.ProgramDir = dir_.string() + "/";
  }
  ~EngineFixture() override {
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
  }

  void ChooseChip(const std::string& name) {
    std::string error;
    ASSERT_TRUE(SelectChipByName(*ctx, name, error)) << error;
  }
  // Channels 0..count-1 listed and connected.
  void Connect(int count) {
    ctx->state.ChannelCount = static_cast<uint8_t>(count);
    for (int k = 0; k < count; ++k) ctx->channels[k].Connected = 1;
  }
  // A reply to the channel's last command. The programmer echoes the
  // command's parameter word: a well-formed chip-command reply written with 0
  // there gets the selector of the command it answers.
  void Answer(int channel, std::vector<uint8_t> packet) {
    const Channel& ch = ctx->channels[channel];
    const size_t n = packet.size();
    if (n >= kPacketHeaderSize + kPacketCheckSize && packet[0] == kCmdChipCommand &&
        packet[0] == ch.AwaitedCode && GetLe16(packet, header::kParameter) == 0 &&
        GetLe16(packet, n - kPacketCheckSize) == Crc16(packet, 0, static_cast<uint32_t>(n - 3))) {
      PutLe16(packet, header::kParameter, ch.AwaitedParameter);
      PutLe16(packet, n - kPacketCheckSize, Crc16(packet, 0, static_cast<uint32_t>(n - 3)));
    }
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

 private:
  std::filesystem::path dir_;
};

}  // namespace quorlin
