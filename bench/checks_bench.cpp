// Throughput of the checks, the CRCs and the framing, over a small block and
// a whole main-flash image; zlib's crc32 runs beside them as the yardstick.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "image/checksums.h"
#include "wire/checks.h"
#include "wire/framing.h"

namespace {

// Fills a block with a fixed pseudo-random sequence from the same seed, so every run and every
// benchmark measures identical bytes.
std::vector<uint8_t> Data(size_t size) {
  std::vector<uint8_t> data(size);
  uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return data;
}

// The checks take an inclusive byte range, so a 4096-byte block is passed as indices 0 to 4095.
uint32_t Last(const std::vector<uint8_t>& v) {
  return static_cast<uint32_t>(v.size() - 1);
}

// Bytes per pass times the number of passes lets the library report throughput instead of only
// time.
void SetBytes(benchmark::State& state, size_t size) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_Crc16(benchmark::State& state) {
  const auto data = Data(static_cast<size_t>(state.range(0)));
  // DoNotOptimize keeps each result alive, so the call cannot be dropped as unused work.
  for (auto _ : state) benchmark::DoNotOptimize(quorlin::Crc16(data, 0, Last(data)));
  SetBytes(state, data.size());
}

void BM_AccSum(benchmark::State& state) {
  const auto data = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quorlin::AccSum(data, 0, Last(data)));
  SetBytes(state, data.size());
}

void BM_Crc32Ti(benchmark::State& state) {
  const auto data = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quorlin::Crc32Ti(data, 0, Last(data)));
  SetBytes(state, data.size());
}

void BM_Crc32File(benchmark::State& state) {
  const auto data = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quorlin::Crc32File(data, 0, Last(data)));
  SetBytes(state, data.size());
}

void BM_ZlibCrc32(benchmark::State& state) {
  const auto data = Data(static_cast<size_t>(state.range(0)));
  // zlib's running CRC starts from 0 here; the 2 MiB size fits the uInt length it takes.
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
  SetBytes(state, data.size());
}

void BM_EncodeFrame(benchmark::State& state) {
  const auto data = Data(static_cast<size_t>(state.range(0)));
  // Sized with MaxFrameSize for the worst case of escaping, and allocated once so that allocation
  // stays out of the timing.
  std::vector<uint8_t> out(quorlin::MaxFrameSize(data.size()));
  for (auto _ : state) benchmark::DoNotOptimize(quorlin::EncodeFrame(data, out));
  SetBytes(state, data.size());
}

// A stream of back-to-back frames of 4 KiB packets, cut out and unescaped.
void BM_DrainAndDecode(benchmark::State& state) {
  const size_t total = static_cast<size_t>(state.range(0));
  // A 4 KiB argument gives a single 4096-byte packet; larger arguments reuse that same packet many
  // times.
  const size_t packetSize = std::min<size_t>(4096, total);
  const auto packet = Data(packetSize);
  std::vector<uint8_t> frame(quorlin::MaxFrameSize(packetSize));
  frame.resize(quorlin::EncodeFrame(packet, frame));
  std::vector<uint8_t> stream;
  // Whole frames are appended while they fit in total. Taking the max with the frame size always
  // admits one frame, even when escaping makes a frame longer than a 4 KiB total. A 2 MiB total
  // holds as many whole frames as fit.
  while (stream.size() + frame.size() <= std::max(total, frame.size()))
    stream.insert(stream.end(), frame.begin(), frame.end());
  std::vector<uint8_t> buffer(stream.size());
  std::vector<uint8_t> scratch(frame.size());
  std::vector<uint8_t> decoded(packetSize + 16);
  for (auto _ : state) {
    // Each pass starts from a fresh copy of the stream, and that copy is timed along with the
    // draining.
    std::copy(stream.begin(), stream.end(), buffer.begin());
    size_t frames = 0;
    const size_t left = quorlin::DrainStream(
        buffer, buffer.size(), scratch,
        [&](std::span<const uint8_t> raw) { frames += quorlin::DecodeFrame(raw, decoded).Length; });
    // Both the frame count and the leftover byte count are kept live, so neither the decoding nor
    // the draining can be optimised away.
    benchmark::DoNotOptimize(frames + left);
  }
  // Throughput counts the encoded stream, escape bytes included.
  SetBytes(state, stream.size());
}

// 4 KiB and 2 MiB, the block and whole-image sizes.
constexpr int64_t kSmall = 4 << 10;
constexpr int64_t kLarge = 2 << 20;

BENCHMARK(BM_Crc16)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_AccSum)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Crc32Ti)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_Crc32File)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_ZlibCrc32)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_EncodeFrame)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_DrainAndDecode)->Arg(kSmall)->Arg(kLarge);

}  // namespace
