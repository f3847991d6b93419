// SPDX-License-Identifier: MIT
// Where a randomised test's seed comes from.
#include "tests/support/test_seed.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace testing_support {

// A missing, empty or malformed variable falls through to a random draw, and the seed is reported
// either way.
std::uint32_t testSeed() {
  std::uint32_t seed = 0;
  const char* given = std::getenv("STUNTDRIVE_TEST_SEED");
  bool taken = false;
  if (given && *given) {
    const char* end = given + std::strlen(given);
    const auto [at, ec] = std::from_chars(given, end, seed);
    // Parsing must consume the whole text, so "12x" and numbers beyond 32 bits are refused.
    taken = ec == std::errc{} && at == end;
    if (!taken) std::printf("STUNTDRIVE_TEST_SEED=%s is not a 32-bit number; drawing one\n", given);
  }
  if (!taken) seed = std::random_device{}();
  std::printf("test seed %u (STUNTDRIVE_TEST_SEED=%u replays it)\n", seed, seed);
  // Flushed now, so the seed is already out if the test crashes later.
  std::fflush(stdout);
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

}  // namespace testing_support
