// SPDX-License-Identifier: MIT
// The driver model on hand-made centrelines: which way it steers, when it brakes, and that it
// keeps its place on a road that passes by itself.
#include "platform/track/path_follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "tests/support/test_seed.h"

namespace {

using platform::DriverView;
using platform::PathFollower;
using platform::TrackPath;
using platform::TrackSample;

// A straight road along +Z from the origin, a sample per metre.
TrackPath straight(double length, float speed = 60.0f) {
  TrackPath p;
  for (double d = 0.0; d <= length; d += 1.0) {
    TrackSample s;
    s.distance = d;
    s.position = {0.0f, 0.0f, static_cast<float>(d)};
    s.targetSpeed = speed;
    p.add(s);
  }
  return p;
}

// Out along +Z for 100 m, a half-circle of radius 3 to the right, back along x = 6.
TrackPath outAndBack() {
  TrackPath p;
  double d = 0.0;
  auto add = [&](glm::vec3 at, glm::vec3 fwd) {
    TrackSample s;
    s.distance = d;
    s.position = at;
    s.forward = fwd;
    p.add(s);
  };
  for (; d <= 100.0; d += 1.0) add({0, 0, static_cast<float>(d)}, {0, 0, 1});
  const double turn = 3.14159265 * 3.0;
  for (double a = 1.0; a < turn; a += 1.0, d += 1.0) {
    const float t = static_cast<float>(a / 3.0);
    add({3.0f - 3.0f * std::cos(t), 0, 100.0f + 3.0f * std::sin(t)}, {std::sin(t), 0, std::cos(t)});
  }
  for (double z = 100.0; z >= 0.0; z -= 1.0, d += 1.0)
    add({6, 0, static_cast<float>(z)}, {0, 0, -1});
  return p;
}

DriverView carAt(glm::vec3 position, float headingDeg = 0.0f, float speed = 50.0f) {
  DriverView v;
  const float h = glm::radians(headingDeg);
  v.position = position;
  v.forward = {std::sin(h), 0.0f, std::cos(h)};
  v.right = {std::cos(h), 0.0f, -std::sin(h)};
  v.speed = speed;
  return v;
}

struct SteerCase {
  std::string name;
  float x;        // metres right of the line
  float heading;  // degrees, positive turned to the right
  int sign;       // the steering wanted: +1 right, -1 left, 0 about straight
};

class SteersBackToTheLine : public ::testing::TestWithParam<SteerCase> {};

TEST_P(SteersBackToTheLine, TowardsTheCentreline) {
  const SteerCase& c = GetParam();
  PathFollower f;
  const float steer = f.drive(straight(200), carAt({c.x, 0, 50}, c.heading)).steer;
  if (c.sign == 0)
    EXPECT_NEAR(steer, 0.0f, 0.02f);
  else
    EXPECT_GT(steer * static_cast<float>(c.sign), 0.05f) << steer;
}

INSTANTIATE_TEST_SUITE_P(Cases, SteersBackToTheLine,
                         ::testing::Values(SteerCase{"on_the_line", 0.0f, 0.0f, 0},
                                           SteerCase{"left_of_it", -2.0f, 0.0f, 1},
                                           SteerCase{"right_of_it", 2.0f, 0.0f, -1},
                                           SteerCase{"on_it_turned_right", 0.0f, 20.0f, -1},
                                           SteerCase{"on_it_turned_left", 0.0f, -20.0f, 1},
                                           SteerCase{"facing_back", 0.0f, 180.0f, 1}),
                         [](const auto& info) { return info.param.name; });

TEST(PathFollower, SlowsInTimeForASlowStretchAheadAndNotForOneFarOff) {
  const TrackPath base = straight(400, 100.0f);
  TrackPath near, far;
  for (const TrackSample& s : base.samples()) {
    TrackSample n = s, f = s;
    if (s.distance >= 80.0 && s.distance <= 120.0) n.targetSpeed = 30.0f;
    if (s.distance >= 300.0) f.targetSpeed = 30.0f;
    near.add(n);
    far.add(f);
  }
  PathFollower a, b;
  const auto slowing = a.drive(near, carAt({0, 0, 50}, 0, 95.0f));
  const auto going = b.drive(far, carAt({0, 0, 50}, 0, 95.0f));
  EXPECT_GT(slowing.brake, 0.0f);
  EXPECT_EQ(slowing.throttle, 0.0f);
  EXPECT_EQ(going.brake, 0.0f);
  EXPECT_GT(going.throttle, 0.0f);
}

TEST(PathFollower, KeepsItsPlaceWhereTheRoadPassesBackBesideItself) {
  const TrackPath p = outAndBack();
  PathFollower f;
  f.drive(p, carAt({0, 0, 10}));
  EXPECT_NEAR(f.distance(), 10.0, 0.5);
  // Drifted towards the road coming back, nearer to it than to its own lane.
  f.drive(p, carAt({3.5f, 0, 12}));
  EXPECT_LT(f.distance(), 30.0);
  // Put back somewhere else (a save point on the way back): found there.
  f.drive(p, carAt({6, 0, 40}, 180.0f));
  EXPECT_GT(f.distance(), 150.0);
}

TEST(PathFollower, WheelStraightInTheAirAndOverAHoleNitroWhereAsked) {
  const TrackPath base = straight(200);
  TrackPath p;
  for (TrackSample s : base.samples()) {
    s.gap = s.distance >= 60.0 && s.distance <= 80.0;
    s.nitro = s.distance >= 40.0 && s.distance <= 60.0;
    p.add(s);
  }
  DriverView airborne = carAt({-2, 0, 20});
  airborne.grounded = false;
  EXPECT_EQ(PathFollower().drive(p, airborne).steer, 0.0f);
  EXPECT_NE(PathFollower().drive(p, carAt({-2, 0, 20})).steer, 0.0f);
  EXPECT_EQ(PathFollower().drive(p, carAt({-2, 0, 70})).steer, 0.0f);
  EXPECT_TRUE(PathFollower().drive(p, carAt({0, 0, 50})).nitro);
  EXPECT_FALSE(PathFollower().drive(p, carAt({0, 0, 20})).nitro);
}

TEST(PathFollower, LetsGoOfPedalsAndWheelFromTakeOffUntilAllFourWheelsAreDown) {
  const TrackPath p = straight(200, 80.0f);
  PathFollower f;
  DriverView car = carAt({-2, 0, 20}, 0.0f, 60.0f);  // off the line, well under the target
  const auto before = f.drive(p, car);
  ASSERT_GT(before.throttle, 0.0f);
  ASSERT_NE(before.steer, 0.0f);
  struct Moment {
    bool grounded, allDown, holds;
  };
  for (const Moment m : {Moment{false, false, true}, Moment{true, false, true},
                         Moment{true, true, false}, Moment{true, false, false}}) {
    SCOPED_TRACE(std::string("grounded ") + (m.grounded ? "yes" : "no") + ", all down " +
                 (m.allDown ? "yes" : "no"));
    car.grounded = m.grounded;
    car.allWheelsDown = m.allDown;
    const auto c = f.drive(p, car);
    EXPECT_EQ(c.throttle == 0.0f && c.steer == 0.0f, m.holds);
    EXPECT_EQ(c.brake, 0.0f);
  }
}

TEST(PathFollower, NeverBrakesUpsideDown) {
  const TrackPath base = straight(200, 30.0f);
  TrackPath p;
  for (TrackSample s : base.samples()) {
    s.up = {0.0f, -1.0f, 0.0f};  // the top of a loop
    p.add(s);
  }
  const auto c = PathFollower().drive(p, carAt({0, 0, 50}, 0, 80.0f));
  EXPECT_EQ(c.brake, 0.0f);
}

TEST(PathFollower, TurnsRoundWhenLeftFacingBackAndBacksUpRatherThanGoOverTheEdge) {
  const TrackPath road = straight(200);
  PathFollower f;
  // Standing in the middle facing back: on forwards, wheel over.
  const auto middle = f.drive(road, carAt({0, 0, 50}, 160.0f, 0.0f));
  EXPECT_GT(middle.throttle, 0.0f);
  EXPECT_NE(middle.steer, 0.0f);
  // The same, near the right edge that its nose points to: backs up, wheel the other way.
  const auto edge = f.drive(road, carAt({3.5f, 0, 50}, 160.0f, 0.0f));
  EXPECT_LT(edge.throttle, 0.0f);
  EXPECT_EQ(edge.steer, -middle.steer);
  // Round again: drives on along the road.
  const auto done = f.drive(road, carAt({0, 0, 50}, 10.0f, 5.0f));
  EXPECT_GT(done.throttle, 0.0f);
  EXPECT_LT(std::abs(done.steer), 0.5f);
}

}  // namespace

namespace {

// A look-up walked from any remembered place answers as the search does, to the bit: the
// autopilot's line (and so every level's result) stays what it was. Uneven sample spacing and
// repeated distances (a piece's seam) included; distances and cursors drawn from a printed seed.
TEST(TrackPathCursor, AnswersAsTheSearchDoesFromAnyCursor) {
  std::mt19937 draw(testing_support::testSeed());
  TrackPath p;
  double d = 0.0;
  for (int i = 0; i < 400; ++i) {
    TrackSample s;
    s.distance = d;
    s.position = {std::sin(static_cast<float>(d) * 0.05f) * 20.0f, 0.0f, static_cast<float>(d)};
    s.forward = glm::normalize(glm::vec3(std::cos(static_cast<float>(d) * 0.05f), 0.0f, 1.0f));
    s.targetSpeed = static_cast<float>(40 + i % 7);
    s.nitro = i % 5 == 0;
    p.add(s);
    d += i % 13 == 0 ? 0.0 : std::uniform_real_distribution<double>(0.2, 3.0)(draw);
  }
  std::uniform_real_distribution<double> where(-10.0, p.length() + 10.0);
  std::uniform_int_distribution<std::size_t> from(0, 1000);
  std::size_t cursor = 0;
  for (int i = 0; i < 5000; ++i) {
    const double at = i % 3 == 0 ? p.samples()[from(draw) % 400].distance : where(draw);
    if (i % 50 == 0) cursor = from(draw);  // a stale or out-of-range cursor too
    const TrackSample a = p.at(at), b = p.at(at, cursor);
    const bool same = a.distance == b.distance && a.position == b.position &&
                      a.forward == b.forward && a.up == b.up && a.right == b.right &&
                      a.halfWidth == b.halfWidth && a.targetSpeed == b.targetSpeed &&
                      a.nitro == b.nitro && a.gap == b.gap;
    ASSERT_TRUE(same) << "at " << at << ", draw " << i;
  }
}

}  // namespace
