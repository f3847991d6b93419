// SPDX-License-Identifier: MIT
// The autopilot on the real scenes: it leaves the car alone during the intro, gets going
// again after the car is put back at a save point, drives the proving ground, which has no
// level track, and holds the nitro button where a track asks for it.
#include "level/autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <string>

#include "level/checkpoint_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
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

// Driven into a wall, the autopilot stands asking for throttle; after a while it backs away
// from it with the wheel turned the other way, rather than pushing at the wall for ever.
TEST(AutopilotProvingGround, BacksOutWhenItIsStuckAgainstAWall) {
  testing_support::TestWorld w;
  w.startFile("proving_ground.json");
  Autopilot* p = Autopilot::attachToPlayer(w.world());
  ASSERT_NE(p, nullptr);
  platform::SceneObject& car = p->object();
  const glm::vec3 start = car.transform().position();
  const glm::vec3 ahead = car.transform().forward();
  platform::SceneObject& wall = w.object("Wall");
  wall.transform().setPosition(start + ahead * 12.0f + glm::vec3(0, 1, 0));
  wall.transform().setRotation(car.transform().rotation());
  wall.addComponent<platform::BoxCollider>().size = {30, 4, 1};
  const auto* controls = car.getComponent<platform::CarController>();
  float nearest = 1e9f, reversing = 0.0f, backedTo = 0.0f;
  for (int i = 0; i < 60 * 12; ++i) {
    w.frames(1);
    const float along = glm::dot(car.transform().position() - start, ahead);
    nearest = std::min(nearest, 12.0f - along);
    if (controls->direction() == platform::CarController::Direction::Reverse &&
        controls->throttleInput() > 0.0f)
      reversing += 1.0f / 60.0f;
    backedTo = std::max(backedTo, (12.0f - along) - nearest);
  }
  EXPECT_LT(nearest, 4.0f) << "the car reached the wall";
  EXPECT_GT(reversing, 0.5f) << "seconds with the throttle in reverse";
  EXPECT_GT(backedTo, 0.5f) << "metres backed away from where it stood at the wall";
}

TEST(AutopilotProvingGround, FollowsATrackAndHoldsNitroWhereItAsks) {
  testing_support::TestWorld w;
  MainMenuSelection::carNumber = 1;  // the nitro button boosts the car CarSelection drives
  w.startFile("proving_ground.json");
  // A road laid over the ground past the proving ground's obstacles, its last straight asking
  // for nitro, turning right before it.
  platform::SceneObject& road = w.object("Road");
  road.setActive(false);  // a track lays itself out when it wakes: pieces first
  road.transform().setLocalPosition({0, 0.02f, -10});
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

// Every piece of the track kit, driven: a course of one piece between two straights, laid high
// over the proving ground so that a car that leaves the road is seen to fall.
struct Course {
  std::string name;
  std::string piece;
  float stiffness = 0.0f;  // the car's suspension for this course; 0 keeps the scene's
};

void PrintTo(const Course& c, std::ostream* os) { *os << c.piece; }

class AutopilotPiece : public ::testing::TestWithParam<Course> {};

TEST_P(AutopilotPiece, DrivesItWithoutLeavingTheRoad) {
  testing_support::TestWorld w;
  MainMenuSelection::carNumber = 1;
  w.startFile("proving_ground.json");
  const glm::vec3 origin{0.0f, 20.0f, 260.0f};
  platform::SceneObject& road = w.object("Road");
  road.setActive(false);  // a track lays itself out when it wakes: pieces first
  road.transform().setLocalPosition(origin);
  road.addComponent<platform::MeshRenderer>();
  road.addComponent<platform::MeshCollider>();
  road.addComponent<platform::Track>().pieces = {"start length=10", "straight length=50",
                                                 GetParam().piece, "straight length=80",
                                                 "finish length=10"};
  road.setActive(true);
  platform::SceneObject& car = w.at("Car1");
  car.transform().setPosition(origin + glm::vec3(0.0f, 0.75f, 5.0f));
  if (GetParam().stiffness > 0.0f)
    car.getComponent<platform::CarController>()->suspensionStiffness = GetParam().stiffness;
  Autopilot* p = Autopilot::attachToPlayer(w.world());
  ASSERT_NE(p, nullptr);
  const double length = p->path().length();
  ASSERT_GT(length, 150.0);
  bool fell = false;
  for (int i = 0; i < 60 * 60 && p->distance() < length - 15.0 && !fell; ++i) {
    w.frames(1);
    const platform::TrackSample at = p->path().at(p->distance());
    const glm::vec3 off = car.transform().position() - at.position;
    fell = glm::dot(off, at.up) < -3.0f || std::abs(glm::dot(off, at.right)) > at.halfWidth + 3.0f;
  }
  EXPECT_FALSE(fell) << "fell off at " << p->distance() << " m of " << length;
  EXPECT_GE(p->distance(), length - 15.0);
}

INSTANTIATE_TEST_SUITE_P(
    Kit, AutopilotPiece,
    ::testing::Values(Course{"curve", "curve angle=90 radius=40 left"},
                      Course{"banked_curve", "curve angle=120 radius=30 bank=20 right"},
                      Course{"slope", "slope length=60 rise=8"},
                      Course{"jump", "jump angle=12 gap=10 drop=1"},
                      Course{"long_jump", "jump angle=15 gap=20 drop=2 nitro"},
                      // The cars as tuned today bottom out at a loop's foot (5 to 6 g there):
                      // these two test the driver on a car whose springs take that.
                      Course{"loop", "loop radius=8", 60.0f},
                      Course{"big_loop", "loop radius=11 nitro", 60.0f},
                      Course{"wall", "wall angle=90 radius=35 bank=60 right"},
                      Course{"steep_wall", "wall angle=120 radius=30 bank=70 left"},
                      Course{"bridge", "bridge length=60 width=3"},
                      Course{"bumps", "bumps length=40 count=6 height=0.4"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
