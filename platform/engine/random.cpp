// SPDX-License-Identifier: MIT
// splitmix64: tiny, well mixed, and fully defined by this file (unlike std distributions).
#include "platform/engine/random.h"

namespace platform {

void Random::setSeed(std::uint64_t seed) { state_ = seed; }

std::uint64_t Random::next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::int32_t Random::range(std::int32_t min, std::int32_t max) {
  if (max <= min) return min;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Rejecting the top sliver keeps every value in the span equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t r;
  do r = next();
  while (r >= limit);
  return static_cast<std::int32_t>(static_cast<std::int64_t>(min) +
                                   static_cast<std::int64_t>(r % span));
}

float Random::unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ULL << 24); }

}  // namespace platform
