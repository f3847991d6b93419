// SPDX-License-Identifier: MIT
// The replay in the level scene, driven by the keys and the mouse as a player at a desktop
// would: what each key does to the playback, the orbit a drag and the wheel make, and where
// the back key leaves to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/replay_playback.h"
#include "platform/app/app_services.h"
#include "platform/input/input_state.h"
#include "platform/replay/pose_track.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

// Each test plays back a run made up here: SetUp puts it in the save and turns the replay
// selection on, so a later startLevel(1) comes up as a replay. The tests write keys, pointers and
// wheel straight into the host's input state, step frames so the scene reads them, then look at
// the playback or at the car and camera transforms. The selection flags are static and outlive the
// scene, so TearDown clears both before the next test.
class Replay : public LevelScene {
 protected:
  void SetUp() override {
    // Height is constant and z grows by 0.1 a sample, from 0 to 49.9, so the distance driven tells
    // how many samples have passed.
    std::vector<platform::PoseSample> drive(500);
    for (std::size_t i = 0; i < drive.size(); ++i)
      drive[i].position = {0.0f, 40.0f, 0.1f * static_cast<float>(i)};
    w.save().runs().offer(1, 1, {20000, {}, platform::encodePoses(drive), 0});
    ReplaySelection::on = true;
  }
  void TearDown() override { ReplaySelection::on = ReplaySelection::fromPanel = false; }

  ReplayPlayback& replay() { return *ReplayPlayback::Instance.get(); }
  platform::InputState& input() { return w.host().input(); }
  // A key as the window names it, down for one frame.
  void tap(const std::string& name) {
    input().keyDown = name;
    w.frames(1);
    // Without this the key would still be down in later frames, and two taps of Space could not
    // count as two presses.
    input().keyDown.clear();
  }
  glm::vec3 carAt() { return w.at("Ghost/Car").transform().position(); }
  glm::vec3 cameraAt() { return w.at("ChaseCamera").transform().position(); }
};

TEST_F(Replay, EachKeyDoesItsOwnThingToThePlayback) {
  struct Case {
    std::vector<std::string> keys;
    bool paused;
    double speed;
    bool orbiting;
  };
  // "]" doubles the speed and stops at 4, so three presses give 1, 2, 4, 4. The digits set a speed
  // outright: "3" gives 1.0 whatever "5" chose before it. X and Return leave all three values
  // alone.
  const Case cases[] = {
      {{"Space"}, true, 1.0, false},   {{"Space", "Space"}, false, 1.0, false},
      {{"]"}, false, 2.0, false},      {{"]", "]", "]"}, false, 4.0, false},
      {{"["}, false, 0.5, false},      {{"1"}, false, 0.25, false},
      {{"2"}, false, 0.5, false},      {{"5", "3"}, false, 1.0, false},
      {{"4"}, false, 2.0, false},      {{"C"}, false, 1.0, true},
      {{"C", "C"}, false, 1.0, false}, {{"X", "Return"}, false, 1.0, false},
  };
  for (const Case& c : cases) {
    startLevel(1);
    std::string name;
    for (const std::string& k : c.keys) {
      tap(k);
      name += k + " ";
    }
    EXPECT_EQ(replay().clock().paused(), c.paused) << name;
    EXPECT_EQ(replay().clock().speed(), c.speed) << name;
    EXPECT_EQ(replay().orbiting(), c.orbiting) << name;
  }
}

TEST_F(Replay, PeriodOrRightStepsOneFixedStepWhilePaused) {
  for (const char* key : {".", "Right"}) {
    startLevel(1);
    tap("Space");
    w.frames(2);
    const float paused = carAt().z;
    tap(key);  // from part way between two steps to the next whole one
    w.frames(1);
    const float first = carAt().z;
    EXPECT_GT(first, paused) << key;
    EXPECT_LE(first - paused, 0.1f + 0.011f) << key;
    tap(key);
    w.frames(1);
    // This press starts on a whole step, so it moves a full 0.1. The slack is far below a step: a
    // missed or doubled one would be 0.1 off.
    EXPECT_NEAR(carAt().z - first, 0.1f, 0.011f) << key << ": one fixed step";
    w.frames(5);
    EXPECT_NEAR(carAt().z - first, 0.1f, 0.011f) << key << ": still paused";
  }
}

TEST_F(Replay, ADragOrbitsTheCarAndTheWheelBringsTheCameraCloser) {
  startLevel(1);
  w.frames(3);
  tap("Space");  // the car stands still, so only the camera moves
  // The press gets a frame of its own at x = 400, so the later move to 600 counts as a drag.
  input().pointers.push_back({.id = 0, .at = {400.0f, 300.0f}, .down = true, .pressed = true});
  w.frames(1);
  input().pointers[0].at = {600.0f, 300.0f};
  w.frames(1);
  EXPECT_TRUE(replay().orbiting()) << "a drag switches to the orbit";
  // Measured once the orbit is on, so the jump from the chase view is not taken for part of the
  // turn.
  const glm::vec3 offset = cameraAt() - carAt();
  input().pointers[0].at = {700.0f, 300.0f};
  w.frames(1);
  const glm::vec3 turned = cameraAt() - carAt();
  EXPECT_NEAR(glm::length(turned), glm::length(offset), 0.01f) << "an orbit keeps its distance";
  EXPECT_GT(glm::length(turned - offset), 1.0f) << "and goes round the car";
  input().pointers.clear();
  input().wheel = 1.0f;
  w.frames(1);
  input().wheel = 0.0f;
  // One notch scales the distance by 0.9, so 10 would become 9.
  EXPECT_NEAR(glm::length(cameraAt() - carAt()), glm::length(turned) * 0.9f, 0.01f);
}

TEST_F(Replay, TheBackKeyQuitsAReplayStartedAsOne) {
  startLevel(1);
  input().setHeld(platform::Key::Back, true);
  w.frames(1);
  input().setHeld(platform::Key::Back, false);
  EXPECT_TRUE(w.host().app().quitRequested());
  EXPECT_FALSE(ReplaySelection::on);
}

TEST_F(Replay, TheBackKeyGoesToTheMenuFromAReplayAskedForOnThePanel) {
  ReplaySelection::fromPanel = true;
  startLevel(1);
  input().setHeld(platform::Key::Back, true);
  // The second frame lets the requested menu scene load; the quit test reads only a flag and needs
  // one.
  w.frames(2);
  input().setHeld(platform::Key::Back, false);
  EXPECT_FALSE(w.host().app().quitRequested());
  EXPECT_EQ(w.world().activeSceneIndex(), level_testing::kMenuScene);
  EXPECT_FALSE(ReplaySelection::on);
}

}  // namespace
