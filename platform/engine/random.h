// SPDX-License-Identifier: MIT
// Seedable random integers; the same seed gives the same draws on every machine.
#pragma once

#include <cstdint>

namespace platform {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed) { setSeed(seed); }
  void setSeed(std::uint64_t seed);
  // A value in [min, max); min when the range is empty.
  std::int32_t range(std::int32_t min, std::int32_t max);
  // A value in [0, 1).
  float unit();

 private:
  std::uint64_t next();
  std::uint64_t state_ = 0;
};

}  // namespace platform
