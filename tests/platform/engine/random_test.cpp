// SPDX-License-Identifier: MIT
// Seeded draws: the range is half-open, every value in it comes up, and a seed replays exactly.
#include "platform/engine/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Draws from generators with fixed seeds, so a failure repeats on each run. The tests cover the
// bounds and coverage of a range, ranges with nothing in them, and replay from a seed.
TEST(Random, StaysInTheHalfOpenRangeAndReachesBothEnds) {
  struct Case {
    int min, max;
  };
  for (const Case c : {Case{0, 2}, Case{1, 4}, Case{-3, 3}, Case{50, 51}}) {
    platform::Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = r.range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      seen.insert(v);
    }
    // With the bounds checked above, the count proves that no value is missing: -3 to 3 must give
    // six, -3 through 2.
    EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
  }
}

TEST(Random, AnEmptyOrReversedRangeGivesItsMinimum) {
  platform::Random r(1);
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(9, 2), 9);
}

TEST(Random, TheSameSeedReplaysTheSameDraws) {
  auto draws = [](std::uint64_t seed) {
    platform::Random r(seed);
    std::vector<int> v;
    for (int i = 0; i < 32; ++i) v.push_back(r.range(0, 1000));
    return v;
  };
  EXPECT_EQ(draws(42), draws(42));
  EXPECT_NE(draws(42), draws(43));
  platform::Random r(42);
  r.range(0, 10);
  r.setSeed(42);
  // One draw was already taken, so a match with the first value shows that setSeed resets the
  // whole state.
  EXPECT_EQ(r.range(0, 1000), draws(42)[0]) << "reseeding starts the sequence over";
}

}  // namespace
