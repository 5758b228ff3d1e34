#pragma once
// The pseudo-random source for packet keys, pads and fill bytes. Seeded from
// the clock at start-up and by hand in tests; nothing depends on its quality.

#include <cstdint>

namespace quorlin {

class RandomSource {
 public:
  void Seed(uint32_t seed) { state_ = seed; }
  // A value from 0 to bound - 1 (0 when bound is 0).
  uint32_t Below(uint32_t bound);
  uint8_t Byte() { return static_cast<uint8_t>(Below(255)); }      // 0 to 254
  uint16_t Word() { return static_cast<uint16_t>(Below(65535)); }  // 0 to 65534

 private:
  uint32_t state_ = 1;
};

}  // namespace quorlin
