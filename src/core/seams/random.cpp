#include "seams/random.h"

namespace quorlin {

uint32_t RandomSource::Below(uint32_t bound) {
  // Linear congruential step; the high bits are the better-mixed ones.
  state_ = state_ * 134775813u + 1u;
  if (bound == 0) return 0;
  return static_cast<uint32_t>((static_cast<uint64_t>(state_) * bound) >> 32);
}

}  // namespace quorlin
