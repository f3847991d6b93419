// SPDX-License-Identifier: MIT
// The ghost: a finished run's drive is recorded step for step, the next attempt drives it as a
// see-through car that touches nothing, a bad drive in the save costs only the ghost, and the
// pause panel's switch is remembered.
#include <gtest/gtest.h>

#include "level/autopilot.h"
#include "level/ghost_car.h"
#include "level/ghost_recorder.h"
#include "level/run_clock.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

class Ghost : public LevelScene {
 protected:
  GhostCar& ghost() { return *w.at("Ghost").getComponent<GhostCar>(); }
  RunClock& clock() { return *RunClock::Instance.get(); }
  // The autopilot drives `level` to the finish; false if it never got there.
  bool autopilotFinishes(int level) {
    startLevel(level);
    Autopilot::attachToPlayer(world());
    for (int i = 0; i < 60 * 300 && !clock().finishedRun(); ++i) w.frames(1);
    return clock().finishedRun();
  }
  static int bodies(const platform::SceneObject& o) {
    int n = o.getComponent<platform::Collider>() || o.getComponent<platform::Rigidbody>() ? 1 : 0;
    for (const auto& c : o.children()) n += bodies(*c);
    return n;
  }
  int activeTagged(const platform::SceneObject& o, const char* tag) {
    int n = o.activeInHierarchy() && o.compareTag(tag) ? 1 : 0;
    for (const auto& c : o.children()) n += activeTagged(*c, tag);
    return n;
  }
};

TEST_F(Ghost, ARecordedDriveHasOneSampleForEveryStepOfTheRunAndStaysSmall) {
  ASSERT_TRUE(autopilotFinishes(20));  // the longest level: about 103 s
  const platform::RunRecord* best = w.save().runs().best(20, 1);
  ASSERT_NE(best, nullptr);
  std::string why;
  const auto drive = platform::decodePoses(best->ghost, why);
  ASSERT_TRUE(drive) << why;
  EXPECT_EQ(static_cast<std::int64_t>(drive->size()) * 20, best->timeMs);
  EXPECT_EQ(static_cast<std::int64_t>(drive->size()), clock().steps());
  // Under 64 KB for 120 s: this drive's share of it.
  EXPECT_LT(best->ghost.size(), 64.0 * 1024 * best->timeMs / 120000.0);
  // Where the recording ends is where the car crossed the line.
  const platform::SceneObject& finish = zone("Finish");
  EXPECT_LT(glm::length(drive->back().position - finish.transform().position()), 15.0f);
}

TEST_F(Ghost, TheNextAttemptDrivesTheGhostThroughEveryZoneWithoutTouchingOne) {
  ASSERT_TRUE(autopilotFinishes(1));
  const std::int32_t coins = key(keys::coins), diamonds = key(keys::diamonds);
  startLevel(1);
  ASSERT_TRUE(ghost().hasDrive());
  EXPECT_EQ(bodies(w.at("Ghost")), 0) << "the ghost has a body or a collider";
  const platform::SceneObject& root = w.at("@LevelSeletion:levels[0]");
  const int pickups = activeTagged(root, "Diamonds"), savePoints = activeTagged(root, "SavePoint");
  ASSERT_GT(pickups, 0);
  // The player stands still on full brakes while the ghost drives the whole run.
  car().getComponent<platform::CarController>()->setKeyboardInput(0.0f, 1.0f, 0.0f);
  w.seconds(45.0);
  EXPECT_GT(clock().steps(), static_cast<std::int64_t>(ghost().drive().size()));
  const platform::SceneObject& g = w.at("Ghost/Car");
  EXPECT_TRUE(g.activeInHierarchy());
  EXPECT_LT(glm::length(g.transform().position() - ghost().drive().back().position), 0.01f);
  EXPECT_LT(w.at("Ghost/Car/Body").getComponent<platform::MeshRenderer>()->color.a, 1.0f);
  EXPECT_EQ(activeTagged(root, "Diamonds"), pickups);
  EXPECT_EQ(activeTagged(root, "SavePoint"), savePoints);
  EXPECT_FALSE(player().ending.ended());
  EXPECT_EQ(key(keys::coins), coins);
  EXPECT_EQ(key(keys::diamonds), diamonds);
}

TEST_F(Ghost, ABadDriveInTheSaveIsDroppedWithOneLineAndTheBestTimeStays) {
  const std::string cases[] = {"", "not a drive", std::string("SDP1\x05\0\0\0garbage", 15)};
  for (const std::string& blob : cases) {
    if (blob.empty()) continue;  // no drive at all is not an error
    w.save().runs().offer(2, 1, {30000, {10000}, blob, 2});
    startLevel(2);
    EXPECT_FALSE(ghost().hasDrive());
    int lines = 0;
    for (const auto& l : w.log().lines()) lines += l.rfind("ghost: the recorded drive", 0) == 0;
    EXPECT_EQ(lines, 1) << blob;
    ASSERT_NE(w.save().runs().best(2, 1), nullptr);
    EXPECT_EQ(w.save().runs().best(2, 1)->timeMs, 30000);
    EXPECT_TRUE(w.save().runs().best(2, 1)->ghost.empty());
    w.seconds(15.0);
    EXPECT_FALSE(w.at("Ghost/Car").activeInHierarchy());
    w.log().clear();
    w.save().runs().clear();
  }
}

TEST_F(Ghost, ThePausePanelSwitchHidesItAndIsRemembered) {
  ASSERT_TRUE(autopilotFinishes(1));
  startLevel(1);
  w.seconds(12.0);
  EXPECT_TRUE(w.at("Ghost/Car").activeInHierarchy());
  EXPECT_EQ(w.at("LevelUI/PausePanel/Ghost/Label").getComponent<platform::Text>()->text,
            "GHOST: ON");
  ghost().Toggle();
  w.frames(1);
  EXPECT_FALSE(w.at("Ghost/Car").activeInHierarchy());
  EXPECT_EQ(key(keys::ghostHidden), 1);
  startLevel(1);  // a new attempt keeps the choice
  w.seconds(12.0);
  EXPECT_FALSE(w.at("Ghost/Car").activeInHierarchy());
  EXPECT_EQ(w.at("LevelUI/PausePanel/Ghost/Label").getComponent<platform::Text>()->text,
            "GHOST: OFF");
  ghost().Toggle();
  w.frames(1);
  EXPECT_TRUE(w.at("Ghost/Car").activeInHierarchy());
}

}  // namespace
