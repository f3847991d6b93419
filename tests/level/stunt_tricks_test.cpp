// SPDX-License-Identifier: MIT
// Tricks read off made-up drives: a car thrown into the air, turned over, run round a loop or
// along a wall, and past a turning blade, one fixed step at a time; and the combo rule that
// chains what it finds.
#include "level/stunt_tricks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/stunt_combo.h"

namespace {

constexpr float kDt = 0.02f;
constexpr float kPi = 3.14159265f;

// A car driven by hand: each leg holds its wheels on the road (or not), moves at a velocity and
// turns at a rate about its own axes (x pitch, y yaw, z roll), sampled every fixed step.
struct FakeDrive {
  StuntTricks tricks;
  std::vector<Trick> got;
  std::vector<BladeSight> blades;
  glm::vec3 pos{0.0f, 0.5f, 0.0f};
  glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  float speed = 60.0f;
  bool crashed = false;

  void leg(float seconds, int wheels, glm::vec3 velocity, glm::vec3 turnPerSecond = {}) {
    const int steps = static_cast<int>(seconds / kDt + 0.5f);
    for (int i = 0; i < steps; ++i) {
      pos += velocity * kDt;
      const float rate = glm::length(turnPerSecond);
      if (rate > 0.0f) rot = rot * glm::angleAxis(rate * kDt, turnPerSecond / rate);
      sample(wheels);
    }
  }
  void sample(int wheels) {
    CarSample s;
    s.dt = kDt;
    s.position = pos;
    s.rotation = rot;
    s.speed = speed;
    s.wheelsDown = wheels;
    s.blades = blades;
    for (const Trick& t : tricks.step(s)) got.push_back(t);
    crashed = crashed || tricks.crashed();
  }
  // Level road, all four wheels down, forward along z.
  void drive(float seconds) { leg(seconds, 4, {0.0f, 0.0f, speed / 3.6f}); }
  // Off a ramp: `seconds` in the air turning `degrees` about a local axis, then down on the road.
  void jump(float seconds, glm::vec3 axis = {1, 0, 0}, float degrees = 0.0f) {
    drive(0.2f);
    leg(seconds, 0, {0.0f, 0.0f, speed / 3.6f}, axis * glm::radians(degrees) / seconds);
    drive(0.2f);
  }
  int count(TrickKind k) const {
    int n = 0;
    for (const Trick& t : got) n += t.kind == k ? t.count : 0;
    return n;
  }
};

TEST(StuntTricks, AirtimeCountsFromAShortHopUpAndScalesWithTheTimeOffTheRoad) {
  struct Case {
    float seconds;
    bool counts;
  };
  for (const Case c : {Case{0.3f, false}, Case{0.5f, false}, Case{0.7f, true}, Case{2.0f, true}}) {
    FakeDrive d;
    d.jump(c.seconds);
    ASSERT_EQ(d.count(TrickKind::Airtime), c.counts ? 1 : 0) << c.seconds;
    if (!c.counts) continue;
    EXPECT_NEAR(d.got[0].seconds, c.seconds, kDt) << c.seconds;
    EXPECT_NEAR(d.got[0].points, c.seconds * StuntTricks::kAirPointsPerSecond,
                kDt * StuntTricks::kAirPointsPerSecond)
        << c.seconds;
    EXPECT_FALSE(d.crashed);
  }
}

TEST(StuntTricks, FlipsAndRollsAreWholeTurnsInTheAirLandedOnTheWheels) {
  struct Case {
    glm::vec3 axis;
    float degrees;
    int flips, rolls;
    bool landed = true;
  };
  const Case cases[] = {
      {{1, 0, 0}, 360.0f, 1, 0},         // a flip
      {{1, 0, 0}, -360.0f, 1, 0},        // the other way over
      {{1, 0, 0}, 310.0f, 1, 0},         // landed nose-down, still a flip
      {{1, 0, 0}, 280.0f, 0, 0, false},  // not round: down on its nose, a crash
      {{1, 0, 0}, 720.0f, 2, 0},         // a double
      {{0, 0, 1}, 360.0f, 0, 1},         // a barrel roll
      {{0, 0, 1}, -720.0f, 0, 2},       {{0, 0, 1}, 180.0f, 0, 0, false},  // on the roof
      {{0, 1, 0}, 360.0f, 0, 0},  // a spin flat about the roof is neither
      {{1, 0, 0}, 40.0f, 0, 0},   // the nose dipping off a kicker
  };
  for (const Case& c : cases) {
    FakeDrive d;
    d.jump(1.2f, c.axis, c.degrees);
    const std::string what = std::to_string(c.degrees) + " about " + std::to_string(c.axis.x) +
                             "," + std::to_string(c.axis.y) + "," + std::to_string(c.axis.z);
    EXPECT_EQ(d.count(TrickKind::Flip), c.flips) << what;
    EXPECT_EQ(d.count(TrickKind::BarrelRoll), c.rolls) << what;
    EXPECT_EQ(d.count(TrickKind::Airtime), c.landed ? 1 : 0) << what;
    EXPECT_EQ(d.crashed, !c.landed) << what;
    for (const Trick& t : d.got) {
      if (t.kind == TrickKind::Flip) {
        EXPECT_EQ(t.points, StuntTricks::kFlipPoints * c.flips) << what;
      }
    }
  }
}

TEST(StuntTricks, ACarThatComesToRestOnItsRoofLandedNothingEvenIfItTipsBackOnItsWheels) {
  FakeDrive d;
  d.drive(0.2f);
  d.leg(0.6f, 0, {0, 0, 15}, {0, 0, kPi / 0.6f});  // half a roll, onto the roof
  d.speed = 0.0f;
  d.leg(1.0f, 0, {});  // lying there
  EXPECT_TRUE(d.crashed) << "the combo under way is lost when it comes to rest";
  d.leg(0.6f, 0, {}, {0, 0, kPi / 0.6f});  // pushed back over: a whole roll in all
  d.speed = 20.0f;
  d.drive(0.5f);
  EXPECT_TRUE(d.got.empty()) << d.got.size() << " tricks";
}

TEST(StuntTricks, ALoopOnTheWheelsCountsAndOneThatFallsOffAtTheTopDoesNot) {
  struct Case {
    float gapSeconds;  // off the road at the top
    bool counts;
  };
  for (const Case c : {Case{0.0f, true}, Case{0.2f, true}, Case{0.5f, false}}) {
    FakeDrive d;
    d.drive(0.5f);
    // Up and over: a whole turn about the car's own x axis with the wheels on the road, but
    // for the gap at the top.
    const float lap = 2.0f;
    const glm::vec3 turn{-2.0f * kPi / lap, 0.0f, 0.0f};
    const float half = (lap - c.gapSeconds) / 2.0f;
    d.leg(half, 4, {0, 5, 10}, turn);
    if (c.gapSeconds > 0.0f) d.leg(c.gapSeconds, 0, {0, 0, -10}, turn);
    d.leg(half, 4, {0, -5, 10}, turn);
    d.drive(0.5f);
    EXPECT_EQ(d.count(TrickKind::Loop), c.counts ? 1 : 0) << c.gapSeconds;
    EXPECT_EQ(d.count(TrickKind::Flip), 0) << "a loop on the road is no flip";
    EXPECT_EQ(d.count(TrickKind::Wall), 0);
    EXPECT_FALSE(d.crashed) << c.gapSeconds;
  }
}

TEST(StuntTricks, AWallRideIsALongLeanOnTheWheelsNotABankedBend) {
  struct Case {
    float lean;  // degrees
    float hold;  // seconds
    bool counts;
  };
  const Case cases[] = {
      {50.0f, 1.5f, true},
      {50.0f, 0.4f, false},  // a brush up the side
      {-50.0f, 1.5f, true},  // the other side
      {20.0f, 4.0f, false},  // a banked bend
  };
  for (const Case& c : cases) {
    FakeDrive d;
    d.drive(0.5f);
    const glm::vec3 tilt{0, 0, glm::radians(c.lean) / 0.3f};
    d.leg(0.3f, 4, {0, 0, 15}, tilt);
    d.leg(c.hold, 4, {0, 0, 15});
    d.leg(0.3f, 4, {0, 0, 15}, -tilt);
    d.drive(0.5f);
    EXPECT_EQ(d.count(TrickKind::Wall), c.counts ? 1 : 0) << c.lean << " for " << c.hold;
    EXPECT_EQ(d.count(TrickKind::Loop), 0);
  }
}

TEST(StuntTricks, ANearMissIsAFastPassCloseByABladeThatNeverTouchedIt) {
  struct Case {
    const char* what;
    float side;   // the car's line, metres from the blade's tip
    float speed;  // km/h
    bool struck;
    bool counts;
  };
  const Case cases[] = {
      {"close and fast", 1.5f, 60.0f, false, true},
      {"wide", 5.0f, 60.0f, false, false},
      {"close but creeping", 1.5f, 15.0f, false, false},
      {"close and struck", 1.5f, 60.0f, true, false},
  };
  for (const Case& c : cases) {
    FakeDrive d;
    d.speed = c.speed;
    // A blade reaching in from the right, its tip `side` metres off the car's line.
    d.blades = {{7u, {c.side, 0.5f, 40.0f}, {c.side + 5.5f, 0.5f, 40.0f}}};
    const float v = c.speed / 3.6f;
    d.leg(40.0f / v, 4, {0, 0, v});
    if (c.struck) d.tricks.touched(7u);  // as it passes the blade
    d.leg(15.0f / v, 4, {0, 0, v});
    EXPECT_EQ(d.count(TrickKind::NearMiss), c.counts ? 1 : 0) << c.what;
  }
}

TEST(StuntTricks, EachPassByABladeCountsOnceAndAStrikeSpoilsOnlyItsOwnPass) {
  FakeDrive d;
  d.blades = {{1u, {1.5f, 0.5f, 20.0f}, {7.0f, 0.5f, 20.0f}},
              {2u, {-1.5f, 0.5f, 40.0f}, {-7.0f, 0.5f, 40.0f}}};
  d.leg(40.0f / 17.0f, 4, {0, 0, 17});  // past the first, up to the second
  d.tricks.touched(2u);                 // which knocks the car
  d.leg(1.0f, 4, {0, 0, 17});
  EXPECT_EQ(d.count(TrickKind::NearMiss), 1);
  d.pos = {0.0f, 0.5f, 0.0f};  // round again: put back at the start
  d.sample(4);
  d.leg(3.0f, 4, {0, 0, 17});
  EXPECT_EQ(d.count(TrickKind::NearMiss), 3) << "both clean on the second lap";
}

TEST(StuntTricks, ACarPutBackMidJumpLandsNothingOfTheJumpBefore) {
  FakeDrive d;
  d.drive(0.2f);
  d.leg(0.5f, 0, {0, 0, 15}, {glm::radians(300.0f) / 0.5f, 0, 0});
  d.pos += glm::vec3(0, 0, -60);  // a lost life puts it back at a save point
  d.leg(0.3f, 0, {0, 0, 15}, {glm::radians(100.0f) / 0.3f, 0, 0});
  d.drive(0.2f);
  EXPECT_TRUE(d.got.empty()) << "0.8 s and 400 degrees in all, but not in one jump";
}

Trick trick(std::int32_t points) { return {TrickKind::Airtime, 1, 1.0f, points}; }

TEST(StuntCombo, TricksCloseTogetherChainAndTheChainIsWorthItsSumTimesItsLength) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, std::int32_t>> tricks;  // seconds after the one before, points
    std::int32_t banked;
  };
  const float in = StuntCombo::kChainSeconds - 0.5f;
  const float out = StuntCombo::kChainSeconds + 0.5f;
  const Case cases[] = {
      {"one trick", {{0.0f, 300}}, 300},
      {"two in a chain", {{0.0f, 300}, {in, 200}}, (300 + 200) * 2},
      {"two apart", {{0.0f, 300}, {out, 200}}, 300 + 200},
      {"three in a chain", {{0.0f, 100}, {in, 100}, {in, 100}}, 300 * 3},
      {"chain, gap, single", {{0.0f, 100}, {1.0f, 100}, {out, 500}}, 200 * 2 + 500},
      {"seven: the multiplier stops at five",
       {{0, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}},
       700 * StuntCombo::kMaxMultiplier},
  };
  for (const Case& c : cases) {
    StuntCombo combo;
    for (const auto& [after, points] : c.tricks) {
      for (float t = 0.0f; t < after; t += kDt) combo.advance(kDt);
      combo.add(trick(points));
    }
    for (float t = 0.0f; t < out; t += kDt) combo.advance(kDt);
    EXPECT_EQ(combo.banked(), c.banked) << c.what;
    EXPECT_EQ(combo.chainLength(), 0) << c.what;
  }
}

TEST(StuntCombo, AChainIsBankedOnceItsTimeIsUpLostInACrashAndBankedAtTheFinish) {
  StuntCombo combo;
  combo.add(trick(400));
  combo.add(trick(100));
  EXPECT_EQ(combo.chainValue(), 1000);
  EXPECT_EQ(combo.banked(), 0) << "nothing is banked while the chain can grow";
  bool bankedOnce = false;
  for (float t = 0.0f; t < StuntCombo::kChainSeconds + 0.1f; t += kDt)
    if (combo.advance(kDt)) {
      EXPECT_FALSE(bankedOnce);
      bankedOnce = true;
    }
  EXPECT_TRUE(bankedOnce);
  EXPECT_EQ(combo.banked(), 1000);

  combo.add(trick(250));
  EXPECT_TRUE(combo.drop()) << "a crash";
  for (float t = 0.0f; t < StuntCombo::kChainSeconds + 0.1f; t += kDt) combo.advance(kDt);
  EXPECT_EQ(combo.banked(), 1000) << "the lost chain is not banked later";
  EXPECT_FALSE(combo.drop()) << "nothing left to lose";

  combo.add(trick(250));
  EXPECT_TRUE(combo.bankNow()) << "the finish";
  EXPECT_EQ(combo.banked(), 1250);
}

}  // namespace
