// The autopilot on the real scenes: it leaves the car alone during the intro, gets going
// again after the car is put back at a save point, drives the proving ground, which has no
// level track, and holds the nitro button where a track asks for it.
#include "level/autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "level/checkpoint_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/track/track.h"
#include "platform/vehiclekit/car_controller.h"
#include "state/save_keys.h"
#include "state/selection.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

class AutopilotLevel : public LevelScene {
 protected:
  Autopilot& pilot() {
    Autopilot* p = Autopilot::attachToPlayer(world());
    EXPECT_NE(p, nullptr);
    if (!p) std::abort();
    return *p;
  }
  glm::vec3 pos() { return car().transform().position(); }
  // Frames until the car is over the finish, at most `seconds` of them.
  bool driveToFinish(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !pilot().finished(); ++i) w.frames(1);
    return pilot().finished();
  }
};

TEST_F(AutopilotLevel, LeavesTheCarAloneUntilTheIntroHandsOver) {
  startLevel(1);
  pilot();
  const glm::vec3 start = pos();
  w.seconds(9.0);  // the intro's lights are still counting down
  EXPECT_LT(glm::length(glm::vec2(pos().x - start.x, pos().z - start.z)), 0.05f);
  EXPECT_EQ(car().getComponent<platform::CarController>()->throttleInput(), 0.0f);
  w.seconds(6.0);
  EXPECT_GT(glm::length(pos() - start), 10.0f);
}

TEST_F(AutopilotLevel, GetsGoingAgainAfterBeingPutBackAtASavePoint) {
  setKey(keys::coins, 100);
  startLevel(1);
  pilot();
  for (int i = 0; i < 60 * 60 && !CheckpointController::isCheckpoint; ++i) w.frames(1);
  ASSERT_TRUE(CheckpointController::isCheckpoint);
  const auto loadsBefore = loads();
  enter("GameOver");  // the car is dropped into a crash zone
  ASSERT_EQ(loads(), loadsBefore) << "the respawn was meant to be in place";
  EXPECT_TRUE(car().getComponent<platform::Rigidbody>()->isKinematic);
  EXPECT_TRUE(driveToFinish(120.0));
  w.seconds(2.0);
  EXPECT_TRUE(shown("LevelUI/RewardPanel"));
}

TEST(AutopilotProvingGround, DrivesStraightAheadAndStopsWithoutATrack) {
  testing_support::TestWorld w;
  w.startFile("proving_ground.json");
  Autopilot* p = Autopilot::attachToPlayer(w.world());
  ASSERT_NE(p, nullptr);
  platform::SceneObject& car = p->object();
  const glm::vec3 start = car.transform().position();
  const glm::vec3 ahead = car.transform().forward();
  w.seconds(25.0);
  const glm::vec3 moved = car.transform().position() - start;
  EXPECT_GT(glm::dot(moved, ahead), 150.0f);
  EXPECT_LT(glm::length(moved - ahead * glm::dot(moved, ahead)), 2.0f);
  EXPECT_LT(car.getComponent<platform::CarController>()->speed, 2.0f);
}

TEST(AutopilotProvingGround, FollowsATrackAndHoldsNitroWhereItAsks) {
  testing_support::TestWorld w;
  MainMenuSelection::carNumber = 1;  // the nitro button boosts the car CarSelection drives
  w.startFile("proving_ground.json");
  // A road laid over the ground past the proving ground's obstacles, its last straight asking
  // for nitro, turning right before it.
  platform::SceneObject& road = w.object("Road");
  road.setActive(false);  // a track lays itself out when it wakes: pieces first
  road.transform().localPosition = {0, 0.02f, -10};
  road.addComponent<platform::Track>().pieces = {"start length=10", "straight length=190",
                                                 "curve angle=30 radius=80 right",
                                                 "straight length=120 nitro"};
  road.setActive(true);
  Autopilot* p = Autopilot::attachToPlayer(w.world());
  ASSERT_NE(p, nullptr);
  auto* car = p->object().getComponent<platform::CarController>();
  bool boosted = false;
  float worst = 0.0f;
  for (int i = 0; i < 60 * 30 && p->distance() < 300.0; ++i) {
    w.frames(1);
    const platform::TrackSample here = p->path().at(p->distance());
    const glm::vec3 off = p->object().transform().position() - here.position;
    worst = std::max(worst, std::abs(glm::dot(off, here.right)));
    if (p->distance() < 200.0) {
      EXPECT_EQ(car->topSpeed, 100.0f);
    }
    boosted |= car->topSpeed == 240.0f;
  }
  EXPECT_GE(p->distance(), 300.0);
  EXPECT_TRUE(boosted) << "the nitro button was never held";
  EXPECT_LT(worst, 1.5f) << "metres off the centreline";
}

}  // namespace
