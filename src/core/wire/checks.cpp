#include "wire/checks.h"

#include <array>

namespace quorlin {
namespace {

constexpr uint16_t kCrc16Feedback = 0x4A12;

// One step of the register without input: shift right, feed back bit 0.
constexpr uint16_t Step(uint16_t c) {
  return static_cast<uint16_t>((c >> 1) ^ ((c & 1) ? kCrc16Feedback : 0));
}

constexpr uint16_t StepTimes(uint16_t c, int times) {
  for (int i = 0; i < times; ++i) c = Step(c);
  return c;
}

// The register is linear over GF(2): after eight bytes it holds
// Step^8(c) ^ Step^7(b0) ^ ... ^ Step^0(b7). Tables of Step^k over byte values
// let eight bytes go in with independent look-ups instead of a serial chain.
struct Crc16Tables {
  std::array<std::array<uint16_t, 256>, 8> byteAfter{};  // byteAfter[k][v] = Step^k(v)
  std::array<uint16_t, 256> lowAfter8{};                 // Step^8 of the low byte's feedback
};

constexpr Crc16Tables MakeCrc16Tables() {
  Crc16Tables t{};
  for (int k = 0; k < 8; ++k)
    for (int v = 0; v < 256; ++v) t.byteAfter[k][v] = StepTimes(static_cast<uint16_t>(v), k);
  // Step^8(c) = (c >> 8) ^ f(c & 0xFF): the feedback depends only on the bits shifted out.
  for (int v = 0; v < 256; ++v) t.lowAfter8[v] = StepTimes(static_cast<uint16_t>(v), 8);
  return t;
}

constexpr Crc16Tables kCrc16Tables = MakeCrc16Tables();

bool ValidRange(std::span<const uint8_t> data, uint32_t first, uint32_t last) {
  return first <= 0xFFFFFF && last <= 0xFFFFFF && last >= first && last < data.size();
}

}  // namespace

std::optional<uint16_t> Crc16Of(std::span<const uint8_t> data, uint32_t first, uint32_t last) {
  if (!ValidRange(data, first, last)) return std::nullopt;
  const uint8_t* p = data.data() + first;
  size_t n = static_cast<size_t>(last - first) + 1;
  uint16_t c = 0;
  const auto& T = kCrc16Tables;
  for (; n >= 8; n -= 8, p += 8) {
    c = static_cast<uint16_t>((c >> 8) ^ T.lowAfter8[c & 0xFF] ^ T.byteAfter[7][p[0]] ^ T.byteAfter[6][p[1]] ^
                              T.byteAfter[5][p[2]] ^ T.byteAfter[4][p[3]] ^ T.byteAfter[3][p[4]] ^
                              T.byteAfter[2][p[5]] ^ T.byteAfter[1][p[6]] ^ p[7]);
  }
  for (; n > 0; --n, ++p) c = static_cast<uint16_t>(Step(c) ^ *p);
  return c;
}

std::optional<uint32_t> AccSumOf(std::span<const uint8_t> data, uint32_t first, uint32_t last) {
  if (!ValidRange(data, first, last)) return std::nullopt;
  uint32_t sum = 0;
  for (uint32_t i = first; i <= last; ++i) sum += data[i];
  return sum;
}

}  // namespace quorlin
