// SPDX-License-Identifier: MIT
// Drawing stepped bodies between their step poses; everything else as it is.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/window/pose_history.h"

using platform::ObjectId;
using platform::PoseHistory;

namespace {

glm::mat4 at(float x) { return glm::translate(glm::mat4(1.0f), {x, 0, 0}); }
float x(const glm::mat4& m) { return m[3].x; }

const ObjectId kCar{7, 1};

TEST(PoseHistory, ABodyMovedByStepsIsDrawnBetweenItsLastTwoStepPoses) {
  PoseHistory h;
  EXPECT_FLOAT_EQ(x(h.pose(kCar, at(0), 1, 0.0)), 0.0f) << "first sight: where it is";
  EXPECT_FLOAT_EQ(x(h.pose(kCar, at(1), 2, 0.5)), 0.5f);
  // A frame with no step: the clock has moved on, the body has not.
  EXPECT_FLOAT_EQ(x(h.pose(kCar, at(1), 2, 0.9)), 0.9f);
  EXPECT_FLOAT_EQ(x(h.pose(kCar, at(2), 3, 0.1)), 1.1f);
}

TEST(PoseHistory, SomethingAnimatedEveryFrameIsDrawnWhereItIs) {
  PoseHistory h;
  h.pose(kCar, at(0), 1, 0.0);
  h.pose(kCar, at(1), 2, 0.5);
  EXPECT_FLOAT_EQ(x(h.pose(kCar, at(1.2f), 2, 0.9)), 1.2f) << "moved without a step";
  EXPECT_FLOAT_EQ(x(h.pose(kCar, at(2), 3, 0.1)), 2.0f) << "and from then on, always";
}

TEST(PoseHistory, AJumpIsNotSmearedAndANewObjectStartsFresh) {
  PoseHistory h;
  h.pose(kCar, at(0), 1, 0.0);
  EXPECT_FLOAT_EQ(x(h.pose(kCar, at(100), 2, 0.5)), 100.0f);
  const ObjectId reused{7, 2};  // same slot, another object
  EXPECT_FLOAT_EQ(x(h.pose(reused, at(-3), 3, 0.5)), -3.0f);
}

TEST(PoseHistory, ObjectsNoLongerDrawnAreForgotten) {
  PoseHistory h;
  h.pose(kCar, at(0), 1, 0.0);
  h.pose({8, 1}, at(0), 1, 0.0);
  h.endFrame();
  h.pose(kCar, at(0), 2, 0.0);
  h.endFrame();
  EXPECT_EQ(h.size(), 1u);
}

}  // namespace
