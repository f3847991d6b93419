// SPDX-License-Identifier: MIT
// A drawn run plays the same game as a headless one: the autopilot drives a level with a render
// system attached (as the window has) and without, and the two runs end alike to the bit.
// What only a picture needs (the wheel objects placed) must not reach the physics.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "app/autoplay_run.h"
#include "platform/render/render_system.h"
#include "platform/vehiclekit/car_controller.h"
#include "state/selection.h"
#include "tests/support/test_world.h"

namespace {

using testing_support::TestWorld;

constexpr int kLevelScene = 2;
constexpr double kCapSeconds = 900.0;

struct Ending {
  std::string line;
  double runTime = 0.0;
  glm::vec3 carAt{0.0f};
};

Ending play(int level, bool drawn) {
  platform::RecordingRenderer recorder;
  platform::RenderSystem system(recorder, 1280, 720);  // outlives the world it is added to
  TestWorld w;
  if (drawn) w.world().addSystem(&system);
  MainMenuSelection::levelNo = level;
  MainMenuSelection::carNumber = 1;
  w.start(kLevelScene);
  auto run = AutoplayRun::follow(w.host(), {.out = nullptr});
  const int cap = static_cast<int>(kCapSeconds * w.host().options().fps);
  for (int i = 0; i < cap && !run->done(); ++i) w.frames(1);
  Ending e;
  if (!run->results().empty()) {
    e.line = levelLine(run->results().back());
    e.runTime = run->results().back().runTime;
  }
  for (const platform::CarController* car : w.world().componentsOf<platform::CarController>())
    if (car->isActiveAndEnabled()) e.carAt = car->transform().position();
  EXPECT_EQ(recorder.drawn() > 0, drawn);
  return e;
}

class DrawnRun : public ::testing::TestWithParam<int> {};

TEST_P(DrawnRun, EndsExactlyAsTheHeadlessRun) {
  const Ending headless = play(GetParam(), false);
  const Ending drawn = play(GetParam(), true);
  ASSERT_FALSE(headless.line.empty()) << "the level did not end";
  EXPECT_EQ(drawn.line, headless.line);
  EXPECT_EQ(drawn.runTime, headless.runTime);
  EXPECT_EQ(std::memcmp(&drawn.carAt, &headless.carAt, sizeof(glm::vec3)), 0)
      << "drawn " << drawn.carAt.x << " " << drawn.carAt.y << " " << drawn.carAt.z << ", headless "
      << headless.carAt.x << " " << headless.carAt.y << " " << headless.carAt.z;
}

// A short level, a timed one with jumps, one with a loop and walls, the longest.
INSTANTIATE_TEST_SUITE_P(Levels, DrawnRun, ::testing::Values(1, 7, 13, 20));

}  // namespace
