// SPDX-License-Identifier: MIT
// The chase camera: its field of view between the minimum and the maximum with speed, the
// finish view's orbit rule, following the car (on the inside of a loop or a wall too), and
// holding still while disabled.
#include "platform/vehiclekit/chase_camera.h"

#include <gtest/gtest.h>

#include "platform/physics/collider.h"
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

// However the car lies, the camera settles behind it on the side its roof faces, the side a
// loop's or a wall's road does not cover, and is turned the car's way up.
TEST(ChaseCamera, StaysOnTheRoofSideOfACarInALoopOrOnAWall) {
  struct Case {
    const char* name;
    glm::vec3 axis;
    float degrees;
  };
  for (const Case& c : {Case{"level", {0, 0, 1}, 0}, Case{"banked 30", {0, 0, 1}, 30},
                        Case{"wall 70", {0, 0, 1}, 70}, Case{"loop side", {1, 0, 0}, -90},
                        Case{"upside down", {0, 0, 1}, 180}}) {
    SCOPED_TRACE(c.name);
    ProvingGround g;
    g.w.frames(1);
    g.w.world().time().timeScale = 0.0;  // the car stays as it is put
    g.car->transform().setRotation(glm::angleAxis(glm::radians(c.degrees), c.axis));
    // High above the ground, so no road stands between the camera's place and the car (that
    // the camera comes in front of one is the wall test's).
    g.car->transform().setPosition(g.pos() + glm::vec3(0, 30, 0));
    platform::SceneObject& o = g.w.object("SecondCamera");
    ChaseCamera& cam = o.addComponent<ChaseCamera>();
    cam.playerCar = g.controller;
    g.w.frames(1);  // a new camera takes its place at once
    const platform::Transform& car = g.car->transform();
    const glm::vec3 off = o.transform().position() - car.position();
    EXPECT_LT(glm::dot(off, car.forward()), -0.5f * cam.distance);
    EXPECT_GT(glm::dot(off, car.up()), 0.5f * cam.height);
    EXPECT_GT(glm::dot(o.transform().up(), car.up()), 0.3f);
  }
}

// The camera never stands behind a solid wall it would look through, drawn or not; a moving
// body in the way leaves it where it is.
TEST(ChaseCamera, ComesInFrontOfAStillWallBetweenItAndTheCar) {
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "moving wall" : "still wall");
    ProvingGround g;
    g.placeAt({0, 0.8f, 0});
    platform::SceneObject& wall = g.w.object("Wall");
    wall.transform().setPosition(g.pos() + glm::vec3(0, 0, -3));
    wall.addComponent<platform::BoxCollider>().size = {10, 10, 0.5f};
    if (kinematic) wall.addComponent<platform::Rigidbody>().isKinematic = true;
    g.w.seconds(1);
    const float z = g.w.at("MainCamera").transform().position().z - g.pos().z;
    if (kinematic)
      EXPECT_LT(z, -3.25f);
    else
      EXPECT_GT(z, -3.25f);
  }
}

}  // namespace
