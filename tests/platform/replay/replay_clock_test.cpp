// SPDX-License-Identifier: MIT
// The replay clock: speed, pause, single steps and the ends of the drive, each as the keys
// would drive it, with the position checked after every action.
#include "platform/replay/replay_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kFixed = 0.02;

// Kept an aggregate so that the table can write {A::Advance, 0.2}, or {A::Pause} alone with the
// value left at 0.
struct Action {
  enum Kind { Advance, Pause, Step, Faster, Slower, Speed } kind;
  double value = 0.0;  // seconds for Advance, the index for Speed
};

struct Case {
  const char* name;
  // The last position a clock can reach is samples - 1, so 10 samples end at 9.0, and an empty
  // drive stays at 0.
  std::int64_t samples;
  std::vector<Action> actions;
  double position;  // step() + fraction() after the actions
  bool paused;
  double speed;
};

// Turns one table entry into one call on the clock. A new Kind needs its own case here, as the
// switch has no default and would pass over it without a word.
void apply(platform::ReplayClock& c, const Action& a) {
  switch (a.kind) {
    case Action::Advance:
      c.advance(a.value, kFixed);
      break;
    case Action::Pause:
      c.togglePause();
      break;
    case Action::Step:
      c.stepOnce();
      break;
    case Action::Faster:
      c.faster();
      break;
    case Action::Slower:
      c.slower();
      break;
    case Action::Speed:
      c.setSpeedIndex(static_cast<int>(a.value));
      break;
  }
}

TEST(ReplayClock, MovesWithSpeedPausesStepsAndStaysInTheDrive) {
  using A = Action;
  // Expected positions are seconds * speed / kFixed: 0.2 s at x0.25 is 0.2 * 0.25 / 0.02 = 2.5.
  // The part-way step starts from 0.03 * 0.25 / 0.02 = 0.375 and lands on 1.0.
  const Case cases[] = {
      {"x1: one step per fixed step of real time", 100, {{A::Advance, 0.2}}, 10.0, false, 1.0},
      {"x0.25", 100, {{A::Speed, 0}, {A::Advance, 0.2}}, 2.5, false, 0.25},
      {"x0.5 by one slower", 100, {{A::Slower}, {A::Advance, 0.2}}, 5.0, false, 0.5},
      {"x2 by one faster", 100, {{A::Faster}, {A::Advance, 0.2}}, 20.0, false, 2.0},
      {"x4 by key 5", 100, {{A::Speed, 4}, {A::Advance, 0.2}}, 40.0, false, 4.0},
      {"faster stops at x4", 100, {{A::Faster}, {A::Faster}, {A::Faster}}, 0.0, false, 4.0},
      {"slower stops at x0.25", 100, {{A::Slower}, {A::Slower}, {A::Slower}}, 0.0, false, 0.25},
      {"a speed index out of the table is held to its ends", 100, {{A::Speed, 9}}, 0.0, false, 4.0},
      {"paused: real time moves nothing",
       100,
       {{A::Advance, 0.1}, {A::Pause}, {A::Advance, 1.0}},
       5.0,
       true,
       1.0},
      {"played on after a pause",
       100,
       {{A::Advance, 0.1}, {A::Pause}, {A::Advance, 1.0}, {A::Pause}, {A::Advance, 0.1}},
       10.0,
       false,
       1.0},
      {"a step while paused moves one fixed step",
       100,
       {{A::Pause}, {A::Step}, {A::Step}},
       2.0,
       true,
       1.0},
      {"a step from part way goes to the next whole step",
       100,
       {{A::Speed, 0}, {A::Advance, 0.03}, {A::Pause}, {A::Step}},
       1.0,
       true,
       0.25},
      {"a step while playing does nothing", 100, {{A::Advance, 0.04}, {A::Step}}, 2.0, false, 1.0},
      {"a step at speed x4 is still one step",
       100,
       {{A::Speed, 4}, {A::Pause}, {A::Step}},
       1.0,
       true,
       4.0},
      {"waits at the last sample", 10, {{A::Advance, 5.0}}, 9.0, false, 1.0},
      {"a step never passes the last sample",
       3,
       {{A::Pause}, {A::Step}, {A::Step}, {A::Step}},
       2.0,
       true,
       1.0},
      {"play at the end starts the drive again",
       10,
       {{A::Advance, 5.0}, {A::Pause}},
       0.0,
       false,
       1.0},
      {"an empty drive stays at 0", 0, {{A::Advance, 1.0}, {A::Pause}, {A::Step}}, 0.0, false, 1.0},
      {"no time or negative time moves nothing",
       100,
       {{A::Advance, 0.0}, {A::Advance, -1.0}},
       0.0,
       false,
       1.0},
  };
  for (const Case& c : cases) {
    // Each case gets a new clock, and its expectations count on the starting state: position 0,
    // playing, speed x1.
    platform::ReplayClock clock(c.samples);
    for (const Action& a : c.actions) apply(clock, a);
    // The sum is compared, not step() alone, because 0.2 and 0.02 have no exact binary form: a
    // position of 10 may come out as step 9 with a fraction just under 1.
    EXPECT_NEAR(static_cast<double>(clock.step()) + clock.fraction(), c.position, 1e-9) << c.name;
    EXPECT_EQ(clock.paused(), c.paused) << c.name;
    // Exact comparison works here because every speed in the table, from 0.25 to 4, is a power of
    // two.
    EXPECT_EQ(clock.speed(), c.speed) << c.name;
    EXPECT_GE(clock.fraction(), 0.0) << c.name;
    // A full fraction has to be carried into step(): the sum above would accept 9 + 1.0 for 10,
    // this check does not.
    EXPECT_LT(clock.fraction(), 1.0) << c.name;
  }
}

}  // namespace
