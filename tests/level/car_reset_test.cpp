// SPDX-License-Identifier: MIT
// Getting out of any position: the reset button, its key and the stuck hint, and the overturn
// watch, on the real level scene. A reset costs exactly what a crash zone costs.
#include "level/car_reset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/input/recording_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/track/track.h"
#include "platform/ui/button.h"
#include "platform/vehiclekit/car_controller.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

enum class Way { CrashZone, Button, Key };

const char* nameOf(Way w) {
  return w == Way::CrashZone ? "crash zone" : w == Way::Button ? "button" : "key";
}

class CarResetTest : public LevelScene {
 protected:
  platform::RecordingInput rec;

  void SetUp() override { w.host().inputSystem().setBackend(&rec); }

  void skipIntroAndStart(int level) {
    setKey("CameraChecking", 1);
    startLevel(level);
    w.frames(2);
  }
  platform::CarController& controller() { return *car().getComponent<platform::CarController>(); }
  platform::SceneObject& hint() { return w.at("GamePlayButtons/StuckHint"); }
  const platform::TrackPath& path() {
    return w
        .at("@LevelSeletion:levels[" + std::to_string(MainMenuSelection::levelNo - 1) + "]/Track")
        .getComponent<platform::Track>()
        ->path();
  }
  // The car on the road at `distance`, turned about its forward axis by `roll` degrees.
  void placeOnRoad(double distance, float yaw = 0.0f, float roll = 0.0f, float lift = 0.8f) {
    const platform::TrackSample s = path().at(distance);
    car().transform().setPosition(s.position + s.up * lift);
    const glm::quat along = glm::quatLookAtLH(s.forward, s.up);
    car().transform().setRotation(along * glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                                  glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1)));
    car().getComponent<platform::Rigidbody>()->setVelocity(glm::vec3(0.0f));
    w.frames(1);
  }
  void reset(Way way) {
    switch (way) {
      case Way::CrashZone:
        enter("GameOver");
        return;
      case Way::Button: {
        auto* b = w.at("GamePlayButtons/ResetButton").getComponent<platform::Button>();
        b->pointerDown();
        b->pointerUp(true);
        break;
      }
      case Way::Key:
        rec.hold(platform::Key::Reset, true);
        w.frames(1);
        rec.hold(platform::Key::Reset, false);
        break;
    }
    w.frames(3);
    awaitPutBack();
  }
};

struct Cost {
  std::int32_t coins;
  bool savePoint;  // one passed before the reset
  std::int32_t livesUsedBefore;
  // What follows (the rules of a lost life): coins left, lives used, a reload or a put-back.
  std::int32_t coinsAfter;
  std::int32_t livesUsedAfter;
  bool reloads;
  bool fails;
};

class ResetCost : public CarResetTest,
                  public ::testing::WithParamInterface<std::tuple<Cost, Way>> {};

TEST_P(ResetCost, IsACrashZones) {
  const auto [c, way] = GetParam();
  SCOPED_TRACE(nameOf(way));
  setKey("coins", c.coins);
  setKey("AutoStart", c.livesUsedBefore);
  skipIntroAndStart(1);
  if (c.savePoint) enter("SavePoint");
  const glm::vec3 savedPose = CheckpointController::Pos;
  placeOnRoad(60.0);
  const std::uint64_t before = loads();
  reset(way);
  EXPECT_EQ(key("coins"), c.coinsAfter);
  EXPECT_EQ(key("AutoStart"), c.livesUsedAfter);
  EXPECT_EQ(loads() != before, c.reloads);
  if (!c.reloads && !c.fails) {
    EXPECT_LT(glm::distance(car().transform().position(), savedPose), 0.2f);
  }
  w.seconds(2.5);
  EXPECT_EQ(gp().levelFailPanel->activeSelf(), c.fails);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResetCost,
    ::testing::Combine(::testing::Values(Cost{50, true, 0, 30, 1, false, false},
                                         Cost{50, false, 0, 50, 1, true, false},
                                         Cost{19, true, 1, 19, 2, true, false},
                                         Cost{50, true, 2, 50, 2, false, true}),
                       ::testing::Values(Way::CrashZone, Way::Button, Way::Key)));

// Before the intro hands over and after the finish the reset does nothing: no life, no coins.
TEST_F(CarResetTest, DoesNothingBeforeTheHandOverOrAfterTheFinish) {
  setKey("coins", 50);
  startLevel(1);
  w.seconds(3.0);
  const std::uint64_t before = loads();
  reset(Way::Key);
  reset(Way::Button);
  EXPECT_EQ(key("AutoStart"), 0);
  EXPECT_EQ(loads(), before);
  w.seconds(8.0);  // handed over
  enter("Finish");
  w.seconds(0.5);
  reset(Way::Key);
  EXPECT_EQ(key("AutoStart"), 0);
}

// Nose against a rail with the throttle held: after four seconds the reset is offered, and the
// reset takes the car back to the last save point.
TEST_F(CarResetTest, ACarPushingAgainstARailIsOfferedTheReset) {
  setKey("coins", 50);
  skipIntroAndStart(1);
  enter("SavePoint");
  const glm::vec3 savedPose = CheckpointController::Pos;
  placeOnRoad(60.0, 90.0f);  // across the road, facing the right-hand rail
  controller().setKeyboardInput(1.0f, 0.0f, 0.0f);
  w.seconds(3.0);  // there, and pushing
  ASSERT_LT(controller().speed, 2.0f);
  EXPECT_FALSE(hint().activeSelf());
  w.seconds(4.5);
  EXPECT_TRUE(hint().activeSelf());
  reset(Way::Key);
  EXPECT_FALSE(hint().activeSelf());
  EXPECT_EQ(key("AutoStart"), 1);
  EXPECT_LT(glm::distance(car().transform().position(), savedPose), 0.2f);
}

// Standing still without the throttle, or driving, is not being stuck.
TEST_F(CarResetTest, NoHintWhileDrivingOrResting) {
  skipIntroAndStart(1);
  w.seconds(6.0);
  EXPECT_FALSE(hint().activeSelf());
  controller().setKeyboardInput(1.0f, 0.0f, 0.0f);
  w.seconds(6.0);
  EXPECT_FALSE(hint().activeSelf());
}

// On its roof, on its side on the flat, and lying on its side in the level-5 loop: each is put
// back without the player doing anything.
struct Wreck {
  const char* what;
  int level;
  double piece;  // 0-based piece, and where along it
  double at;
  float yaw;
  float roll;
  float lift;
};

class Overturned : public CarResetTest, public ::testing::WithParamInterface<Wreck> {};

TEST_P(Overturned, IsPutBack) {
  const Wreck c = GetParam();
  SCOPED_TRACE(c.what);
  setKey("coins", 50);
  skipIntroAndStart(c.level);
  const std::uint64_t before = loads();
  const auto& layout = w.at("@LevelSeletion:levels[" + std::to_string(c.level - 1) + "]/Track")
                           .getComponent<platform::Track>()
                           ->layout();
  placeOnRoad(layout.pieceStart[static_cast<std::size_t>(c.piece)] + c.at, c.yaw, c.roll, c.lift);
  w.seconds(1.5);
  EXPECT_EQ(key("AutoStart"), 0) << "too soon";
  w.seconds(4.0);
  EXPECT_EQ(key("AutoStart"), 1);
  EXPECT_NE(loads(), before);  // no save point passed: the level restarts
}

INSTANTIATE_TEST_SUITE_P(Cases, Overturned,
                         ::testing::Values(Wreck{"roof", 1, 1, 30.0, 0.0f, 180.0f, 1.2f},
                                           Wreck{"side", 1, 1, 30.0, 0.0f, 90.0f, 1.2f},
                                           // across the loop, leant on its side against the
                                           // rising curve: the roof points well up, two wheels
                                           // touch the road
                                           Wreck{"loop wedge", 5, 2, 9.0, 90.0f, 90.0f, 1.0f}));

}  // namespace

namespace {

// The watch counts one unbroken spell overturned and still: a car that rights itself starts
// the count again, and a car tilted far over while it moves (along a steep wall, through a
// loop) is driving, not overturned.
class OverturnCount : public CarResetTest {
 protected:
  // Holds the car tilted `roll` degrees on its side, `lift` metres over the road, moving along
  // it at `kmh`, for `seconds`.
  void hold(double distance, float roll, float kmh, double seconds, float lift = 3.0f) {
    const platform::TrackSample s = path().at(distance);
    const glm::quat along = glm::quatLookAtLH(s.forward, s.up);
    const std::int32_t lives = key("AutoStart");
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    // Until the life is lost: the level then reloads with a car of its own.
    for (int i = 0; i < frames && key("AutoStart") == lives; ++i) {
      const float t = static_cast<float>(i) / 60.0f;
      car().transform().setPosition(s.position + s.up * lift + s.forward * (kmh / 3.6f * t));
      car().transform().setRotation(along * glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1)));
      car().getComponent<platform::Rigidbody>()->setVelocity(s.forward * (kmh / 3.6f));
      w.frames(1);
    }
  }
};

TEST_F(OverturnCount, ACarThatRightsItselfStartsTheCountAgain) {
  setKey("coins", 50);
  skipIntroAndStart(1);
  placeOnRoad(60.0, 0.0f, 180.0f, 1.2f);
  w.seconds(2.2);  // on its roof, short of the three seconds
  placeOnRoad(60.0);
  w.seconds(1.0);  // back on its wheels
  placeOnRoad(60.0, 0.0f, 180.0f, 1.2f);
  w.seconds(2.2);
  EXPECT_EQ(key("AutoStart"), 0) << "two short spells are not one long one";
  w.seconds(1.5);
  EXPECT_EQ(key("AutoStart"), 1) << "a spell of over three seconds costs the life";
}

TEST_F(OverturnCount, ACarTiltedFarOverIsOverturnedOnlyWhileItStandsStill) {
  setKey("coins", 50);
  skipIntroAndStart(1);
  hold(40.0, 85.0f, 40.0f, 4.0);
  EXPECT_EQ(key("AutoStart"), 0) << "on its side at 40 km/h, as along a wall";
  hold(40.0, 85.0f, 0.0f, 4.0);
  EXPECT_EQ(key("AutoStart"), 1) << "on its side and still";
}

}  // namespace
