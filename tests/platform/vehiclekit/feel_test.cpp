// SPDX-License-Identifier: MIT
// How the car feels, on the proving ground with the real kit: it settles just under its top
// speed, brakes to a stop within five seconds, climbs the 15 degree ramp, lands the jump,
// stands still on four wheels, does not pass the 0.5 m plate at 240 km/h, and repeats itself.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "platform/physics/collider.h"
#include "tests/platform/vehiclekit/proving_ground.h"

namespace {

using kittest::ProvingGround;

TEST(Feel, FullThrottleOnTheFlatSettlesJustBelowTopSpeedAndNeverAbove) {
  ProvingGround g;
  g.controller->setKeyboardInput(1, 0, 0);
  float highest = 0.0f;
  for (int i = 0; i < 600; ++i) {
    g.w.frames(1);
    highest = std::max(highest, g.controller->speed);
  }
  EXPECT_LE(highest, 100.0f);
  EXPECT_GE(g.controller->speed, 90.0f);
  EXPECT_NEAR(g.pos().x, 0.0f, 0.5f);  // it ran straight
}

struct BrakeCase {
  const char* name;
  bool byInput;  // brakeInput = 10000, else the keyboard brake
  friend void PrintTo(const BrakeCase& c, std::ostream* os) { *os << c.name; }
};

class Braking : public testing::TestWithParam<BrakeCase> {};

TEST_P(Braking, FromTopSpeedToAStopInUnderFiveSeconds) {
  ProvingGround g;
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.seconds(10);
  ASSERT_GT(g.controller->speed, 90.0f);
  if (GetParam().byInput) {
    g.controller->setKeyboardInput(0, 0, 0);
    g.controller->brakeInput = 10000.0f;
  } else {
    g.controller->setKeyboardInput(0, 1, 0);
  }
  int frames = 0;
  while (g.controller->speed >= 1.0f && frames < 600) {
    g.w.frames(1);
    ++frames;
  }
  EXPECT_LT(frames / 60.0, 5.0);
  g.w.seconds(1);
  EXPECT_LT(g.controller->speed, 1.0f);  // and it stays stopped
}

INSTANTIATE_TEST_SUITE_P(Feel, Braking,
                         testing::Values(BrakeCase{"KeyboardBrake", false},
                                         BrakeCase{"BrakeInput10000", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Down a long slope under full throttle the car reaches its top speed and never passes it: the
// engine stops pushing short of it, and where gravity alone would carry it on, the brakes hold.
struct Slope {
  float degrees;
  friend void PrintTo(const Slope& s, std::ostream* os) { *os << s.degrees << " degrees"; }
};

class Downhill : public testing::TestWithParam<Slope> {};

TEST_P(Downhill, FullThrottleNeverPassesTheTopSpeed) {
  ProvingGround g;
  const float pitch = GetParam().degrees;
  // A 3 km road far from the proving ground, falling towards +Z.
  platform::SceneObject& road = g.w.object("LongDownhill");
  road.transform().setLocalPosition({500.0f, 0.0f, 0.0f});
  road.transform().setLocalEulerAngles({pitch, 0.0f, 0.0f});
  road.addComponent<platform::BoxCollider>().size = {400.0f, 1.0f, 3000.0f};
  const glm::vec3 top = road.transform().transformPoint({0.0f, 1.3f, -1450.0f});
  g.car->transform().setPosition(top);
  g.car->transform().setRotation(road.transform().rotation());
  g.w.frames(1);
  g.car->getComponent<platform::Rigidbody>()->setVelocity({0, 0, 0});
  g.controller->setKeyboardInput(1, 0, 0);
  float highest = 0.0f;
  for (int i = 0; i < 60 * 60 && g.car->transform().position().y > -100.0f; ++i) {
    g.w.frames(1);
    highest = std::max(highest, g.controller->speed);
  }
  EXPECT_GT(highest, g.controller->topSpeed - 2.0f) << "it reached its top speed";
  EXPECT_LE(highest, g.controller->topSpeed);
}

INSTANTIATE_TEST_SUITE_P(Feel, Downhill, testing::Values(Slope{4.0f}, Slope{10.0f}));

TEST(Feel, ClimbsTheFifteenDegreeRamp) {
  ProvingGround g;
  g.placeAt({-20, 0.72f, 25});
  g.controller->setKeyboardInput(1, 0, 0);
  int frames = 0;
  while (g.pos().z < 70.0f && frames < 60 * 10) {  // the platform runs from z 60 to 90
    g.w.frames(1);
    ++frames;
  }
  const glm::vec3 p = g.pos();
  EXPECT_GT(p.z, 70.0f);
  EXPECT_NEAR(p.y, 5.36f + 0.71f, 0.1f);  // on the platform at the top of the ramp
  EXPECT_EQ(g.controller->wheelsOnGround(), 4);
  EXPECT_GT(g.controller->speed, 30.0f);
}

TEST(Feel, LandsTheJumpOnItsWheels) {
  ProvingGround g;
  g.placeAt({20, 0.72f, 15});
  g.controller->setKeyboardInput(1, 0, 0);
  float highest = 0.0f;
  for (int i = 0; i < 60 * 7; ++i) {
    g.w.frames(1);
    highest = std::max(highest, g.pos().y);
  }
  g.controller->setKeyboardInput(0, 1, 0);
  g.w.seconds(4);
  const glm::vec3 p = g.pos();
  EXPECT_GT(highest, 2.5f);  // it flew
  EXPECT_GT(p.z, 75.0f);     // past the landing slope
  EXPECT_NEAR(p.y, 0.71f, 0.05f);
  EXPECT_GT(g.car->transform().up().y, 0.99f);
  EXPECT_EQ(g.controller->wheelsOnGround(), 4);
}

TEST(Feel, AtRestItStandsOnFourWheelsAndDoesNotCreep) {
  ProvingGround g;
  g.w.seconds(1);
  EXPECT_EQ(g.controller->wheelsOnGround(), 4);
  const glm::vec3 start = g.pos();
  float fastest = 0.0f, lowest = start.y, highest = start.y;
  for (int i = 0; i < 600; ++i) {
    g.w.frames(1);
    fastest = std::max(fastest, g.controller->speed);
    lowest = std::min(lowest, g.pos().y);
    highest = std::max(highest, g.pos().y);
    ASSERT_EQ(g.controller->wheelsOnGround(), 4) << "frame " << i;
  }
  EXPECT_LT(glm::length(g.pos() - start), 0.01f);
  EXPECT_LT(highest - lowest, 0.005f);  // no bouncing on the springs
  EXPECT_LT(fastest, 0.2f);
}

TEST(Feel, At240KmhItDoesNotPassTheHalfMetrePlate) {
  ProvingGround g;
  g.placeAt({40, 0.72f, 40});
  g.controller->topSpeed = 240.0f;
  g.controller->engineTorque = 6000.0f;
  g.car->getComponent<platform::Rigidbody>()->setVelocity({0, 0, 240.0f / 3.6f});
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.frames(3);
  EXPECT_GT(g.controller->speed, 200.0f);
  g.w.seconds(2);
  EXPECT_LT(g.pos().z + 2.1f, 100.0f - 0.25f + 0.05f);  // the nose stays on this side
}

std::vector<float> aRun() {
  ProvingGround g;
  g.controller->setKeyboardInput(1, 0, 0.4f);
  g.w.seconds(4);
  g.controller->setKeyboardInput(0.5f, 0, -0.7f);
  g.w.seconds(3);
  const glm::vec3 p = g.pos();
  const glm::quat q = g.car->transform().rotation();
  return {p.x, p.y, p.z, q.w, q.x, q.y, q.z, g.controller->speed};
}

TEST(Feel, TheSameInputsGiveTheSameDriveToTheBit) {
  const std::vector<float> a = aRun();
  const std::vector<float> b = aRun();
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  EXPECT_GT(std::abs(a[0]), 1.0f);  // it did turn
}

}  // namespace

namespace {

TEST(Feel, TheTurningObstaclePushesTheCar) {
  ProvingGround g;
  g.placeAt({60, 0.72f, 64});  // 4 m from the turner's axis: its bar sweeps through here
  const glm::vec3 start = g.pos();
  float moved = 0.0f;
  for (int i = 0; i < 60 * 8 && moved < 0.5f; ++i) {
    g.w.frames(1);
    moved = glm::length(g.pos() - start);
  }
  EXPECT_GE(moved, 0.5f);
  EXPECT_FLOAT_EQ(g.w.at("Turner").transform().position().y, 0.75f);  // physics leaves it be
}

}  // namespace
