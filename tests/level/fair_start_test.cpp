// SPDX-License-Identifier: MIT
// No input moves the car before the level's intro hands over: held full throttle from the first
// frame, through the window's devices or through keyboard-style input (the autopilot's and a
// scenario's way), leaves the car standing until the controls appear, and then drives it.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "level/autopilot.h"
#include "level/car_selection.h"
#include "platform/input/input_system.h"
#include "platform/vehiclekit/car_controller.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

// A player holding the throttle and steering from before the first frame.
class HeldThrottle : public platform::InputBackend {
 public:
  void read(platform::InputState& s) override {
    s.beginFrame();
    s.throttle = 1.0f;
    s.steer = 0.3f;
    s.setHeld(platform::Key::Up, true);
    s.setHeld(platform::Key::Handbrake, false);
  }
};

enum class Source { Devices, KeyboardStyle, Autopilot };

struct Case {
  int level;  // one per style of start area
  double handOver;
  Source source;
};

class FairStart : public LevelScene, public ::testing::WithParamInterface<Case> {
 protected:
  HeldThrottle held;
  platform::CarController& controller() { return *CarSelection::Instance->myCar.get(); }
  glm::vec2 ground() {
    const glm::vec3 p = car().transform().position();
    return {p.x, p.z};
  }
};

TEST_P(FairStart, CarStandsUntilTheHandOver) {
  const Case c = GetParam();
  if (c.source == Source::Devices) w.host().inputSystem().setBackend(&held);
  startLevel(c.level);
  if (c.source == Source::KeyboardStyle) controller().setKeyboardInput(1.0f, 0.0f, 0.3f);
  if (c.source == Source::Autopilot) {
    ASSERT_NE(Autopilot::attachToPlayer(world()), nullptr);
  }
  const glm::vec2 start = ground();
  w.seconds(c.handOver - 0.1);
  EXPECT_LT(glm::distance(ground(), start), 0.05f) << "moved before the hand-over";
  EXPECT_LT(controller().speed, 1.0f);
  EXPECT_EQ(controller().throttleInput(), 0.0f);
  w.seconds(2.1);
  EXPECT_GT(glm::distance(ground(), start), 2.0f) << "did not drive after the hand-over";
}

INSTANTIATE_TEST_SUITE_P(
    Starts, FairStart,
    ::testing::Values(Case{1, 10.5, Source::Devices}, Case{1, 10.5, Source::KeyboardStyle},
                      Case{1, 10.5, Source::Autopilot}, Case{2, 10.5, Source::Devices},
                      Case{3, 10.5, Source::KeyboardStyle}, Case{4, 11.5, Source::Devices},
                      Case{4, 11.5, Source::Autopilot}));

// After an in-place respawn the intro is skipped: the car is the player's from the first frame.
TEST_F(FairStart, SkippedIntroDrivesAtOnce) {
  setKey("CameraChecking", 1);
  startLevel(1);
  controller().setKeyboardInput(1.0f, 0.0f, 0.0f);
  const glm::vec2 start = ground();
  w.seconds(2.0);
  EXPECT_GT(glm::distance(ground(), start), 2.0f);
}

// Leaving a level during its intro gives the controls back, so the next scene's car drives.
TEST_F(FairStart, LeavingDuringTheIntroReleasesTheControls) {
  startLevel(1);
  w.seconds(3.0);
  EXPECT_TRUE(platform::CarController::controlsHeld(world()));
  w.start(level_testing::kMenuScene);
  w.frames(1);
  EXPECT_FALSE(platform::CarController::controlsHeld(world()));
}

}  // namespace
