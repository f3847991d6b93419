// SPDX-License-Identifier: MIT
// Save points: recorded by their own pose, two in a row, and a respawn request with none passed.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "level/checkpoint_controller.h"
#include "platform/engine/transform.h"
#include "platform/physics/rigidbody.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

// Each test starts level 1, brings the car to a save point or calls SetPositions directly, steps
// simulated time, then reads CheckpointController's static fields and the scene. The later tests
// follow the hold after a put-back: the body turns kinematic at once and is released about half a
// second later, in scaled game time.
class SavePoints : public LevelScene {};

TEST_F(SavePoints, APassedSavePointIsRecordedByItsOwnPoseAndUsedUp) {
  startLevel(1);
  platform::SceneObject& point = zone("SavePoint");
  point.transform().setEulerAngles({0.0f, 30.0f, 0.0f});
  // The car crosses it backwards.
  car().transform().setPosition(point.transform().position());
  car().transform().setEulerAngles({0.0f, 210.0f, 0.0f});
  w.frames(3);
  EXPECT_TRUE(CheckpointController::isCheckpoint);
  EXPECT_EQ(CheckpointController::tempPos.get(), &point);
  EXPECT_LT(glm::length(CheckpointController::Pos - point.transform().position()), 1e-4f);
  // A quaternion and its negative are the same rotation, hence the absolute value. The car's own
  // heading, 180 degrees away, would give a dot product near 0.
  EXPECT_GT(std::abs(glm::dot(CheckpointController::Rot, point.transform().rotation())), 0.9999f);
  EXPECT_FALSE(point.activeSelf());
  EXPECT_TRUE(point.child(0)->activeSelf());
  EXPECT_EQ(CheckpointController::Instance->checkpointSound->playCount(), 1);
  EXPECT_TRUE(shown("LevelUI/CheckpointMsg"));
  w.seconds(2.1);
  EXPECT_FALSE(shown("LevelUI/CheckpointMsg"));
}

TEST_F(SavePoints, TheLastOfTwoIsTheOneRemembered) {
  startLevel(1);
  platform::SceneObject& first = zone("SavePoint");
  enter("SavePoint");
  w.seconds(1.0);
  // The first point is inactive by now, so the same lookup must yield another one.
  platform::SceneObject& second = zone("SavePoint");
  ASSERT_NE(&first, &second);
  enter("SavePoint");
  EXPECT_LT(glm::length(CheckpointController::Pos - second.transform().position()), 1e-4f);
  EXPECT_FALSE(first.activeSelf());
  EXPECT_FALSE(second.activeSelf());
  // The first message's end hides the message early for the second.
  w.seconds(1.1);
  // About 2.1 s after the first crossing, but only 1.1 s after the second.
  EXPECT_FALSE(shown("LevelUI/CheckpointMsg"));
}

TEST_F(SavePoints, ARequestWithNoneePassedReturnsToThePlainStartPose) {
  startLevel(1);
  const glm::vec3 start = car().transform().position();
  // Away from the start, so a request that did nothing would fail the distance check.
  car().transform().setPosition({3.0f, 1.0f, 90.0f});
  w.frames(2);
  CheckpointController::Instance->SetPositions();
  EXPECT_LT(glm::length(car().transform().position() - start), 1e-4f);
  EXPECT_TRUE(car().getComponent<platform::Rigidbody>()->isKinematic);
}

TEST_F(SavePoints, TwoPutBacksWithinHalfASecondAreReleasedByTheFirstUnlock) {
  startLevel(1);
  auto* body = car().getComponent<platform::Rigidbody>();
  CheckpointController::Instance->SetPositions();
  w.seconds(0.3);
  CheckpointController::Instance->SetPositions();
  // 0.55 s after the first put-back, yet only 0.25 s into the second hold.
  w.seconds(0.25);
  EXPECT_FALSE(body->isKinematic);
  // Set by hand so that the second unlock, due near 0.8 s, leaves a visible trace.
  player().AutoChecker = true;
  w.seconds(0.3);  // the second unlock resets the crash state again
  EXPECT_FALSE(body->isKinematic);
  EXPECT_FALSE(player().AutoChecker);
}

TEST_F(SavePoints, APausedHoldKeepsTheCarFrozen) {
  startLevel(1);
  auto* body = car().getComponent<platform::Rigidbody>();
  CheckpointController::Instance->SetPositions();
  w.world().time().timeScale = 0.0;
  // Frames run on, but no scaled time passes, so the hold does not count down.
  w.seconds(3.0);
  EXPECT_TRUE(body->isKinematic);
  w.world().time().timeScale = 1.0;
  w.seconds(0.6);
  EXPECT_FALSE(body->isKinematic);
}

}  // namespace
