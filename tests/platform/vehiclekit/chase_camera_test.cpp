// The chase camera: its field of view between the minimum and the maximum with speed, the
// finish view's orbit rule, following the car, and holding still while disabled.
#include "platform/vehiclekit/chase_camera.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "tests/platform/vehiclekit/proving_ground.h"

namespace {

using kittest::ProvingGround;
using platform::CarController;
using platform::ChaseCamera;

ChaseCamera& chase(ProvingGround& g) { return *g.w.at("MainCamera").getComponent<ChaseCamera>(); }

TEST(ChaseCamera, FieldOfViewRisesWithSpeedBetweenMinimumAndMaximum) {
  ProvingGround g;
  g.w.frames(1);
  ChaseCamera& cam = chase(g);
  ASSERT_EQ(cam.playerCar.get(), g.controller);  // bound by CarSelection
  g.w.world().time().timeScale = 0.0;            // the speed value holds
  struct Case {
    float speed, fov;
  };
  for (const Case& c : {Case{0, 50}, Case{75, 60}, Case{150, 70}, Case{240, 70}}) {
    g.controller->speed = c.speed;
    g.w.frames(1);
    EXPECT_FLOAT_EQ(cam.fieldOfView(), c.fov) << c.speed;
    EXPECT_FLOAT_EQ(g.w.at("MainCamera").getComponent<platform::Camera>()->fieldOfView, c.fov);
  }
}

TEST(ChaseCamera, TheFinishViewSwingsTheOrbitOnEachChangeOfDirection) {
  ProvingGround g;
  ChaseCamera& cam = chase(g);
  g.w.frames(1);
  struct Step {
    bool finish;
    CarController::Direction d;
    float orbit;
  };
  using D = CarController::Direction;
  for (const Step& s :
       {Step{false, D::Forward, 0}, Step{true, D::Forward, 0}, Step{true, D::Reverse, 140},
        Step{false, D::Reverse, 140}, Step{false, D::Forward, 0}, Step{true, D::Reverse, 140}}) {
    cam.finishView = s.finish;
    g.controller->setDirection(s.d);
    g.w.frames(1);
    EXPECT_FLOAT_EQ(cam.orbit, s.orbit);
  }
}

TEST(ChaseCamera, FollowsFromBehindAndHoldsStillWhenDisabled) {
  ProvingGround g;
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.seconds(4);
  const glm::vec3 car = g.pos();
  const glm::vec3 at = g.w.at("MainCamera").transform().position();
  EXPECT_LT(at.z, car.z);
  EXPECT_LT(glm::length(at - car), 12.0f);
  EXPECT_GT(glm::dot(g.w.at("MainCamera").transform().forward(), glm::vec3(0, 0, 1)), 0.9f);
  chase(g).setEnabled(false);
  g.w.seconds(1);
  EXPECT_EQ(g.w.at("MainCamera").transform().position(), at);
}

}  // namespace
