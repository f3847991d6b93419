// SPDX-License-Identifier: MIT
// The raycast vehicle on a plain box: its wheels hold the body up off the ground at rest, grip
// as much as the ground's surface gives, and it lets go when its body leaves the world or stops
// being dynamic, so a driver builds anew.
#include "platform/physics/raycast_vehicle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/test_world.h"

namespace {

using platform::RaycastVehicle;
using platform::Rigidbody;
using platform::SceneObject;

struct Chassis {
  testing_support::TestWorld w;
  SceneObject& box = w.object("Box");
  Rigidbody* rb = nullptr;

  explicit Chassis(float grip = 1.0f) {
    SceneObject& ground = w.object("Ground");
    ground.transform().setLocalPosition({0, -0.5f, 0});
    auto& floor = ground.addComponent<platform::BoxCollider>();
    floor.size = {40, 1, 40};
    floor.grip = grip;
    box.transform().setLocalPosition({0, 1.0f, 0});
    box.addComponent<platform::BoxCollider>().size = {2, 0.6f, 4};
    rb = &box.addComponent<Rigidbody>();
    rb->mass = 1000.0f;
  }
  std::unique_ptr<RaycastVehicle> build() {
    std::vector<RaycastVehicle::Wheel> wheels;
    for (float x : {-0.8f, 0.8f})
      for (float z : {1.4f, -1.4f}) wheels.push_back({{x, -0.2f, z}, 0.3f, 0.35f, z > 0, 0.1f});
    return RaycastVehicle::build(*rb, {}, wheels);
  }
};

TEST(RaycastVehicle, ItsWheelsHoldTheBodyUpAtRest) {
  Chassis c;
  auto v = c.build();
  ASSERT_NE(v, nullptr);
  c.w.seconds(2);
  ASSERT_EQ(v->wheelCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(v->inContact(i)) << "wheel " << i;
  // The box's bottom stays clear of the ground: it stands on its springs, not on its collider.
  EXPECT_GT(c.box.transform().position().y - 0.3f, 0.15f);
  EXPECT_LT(glm::length(v->velocity()), 0.05f) << "read before the wheels push, at rest is still";
}

// A car sliding sideways across the ground: the tyres stop it sooner on tarmac than on grass.
TEST(RaycastVehicle, ItsWheelsGripAsMuchAsTheSurfaceGives) {
  float sliding[2] = {};
  const float grips[2] = {1.0f, 0.5f};
  for (int k = 0; k < 2; ++k) {
    Chassis c(grips[k]);
    auto v = c.build();
    ASSERT_NE(v, nullptr);
    c.w.seconds(1);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v->grip(i), grips[k]);
    c.rb->setVelocity({6.0f, 0.0f, 0.0f});
    c.w.seconds(0.25);
    sliding[k] = v->velocity().x;
  }
  EXPECT_GT(sliding[1], sliding[0] + 0.5f) << "tarmac " << sliding[0] << ", grass " << sliding[1];
}

TEST(RaycastVehicle, LetsGoWhenItsBodyLeavesOrStopsBeingDynamic) {
  struct Case {
    const char* name;
    void (*change)(Chassis&);
    void (*undo)(Chassis&);
    bool ridesAgain;  // the same body back (a switch of kind keeps it) rather than a new one
  };
  for (const Case& k :
       {Case{"switched off and on", [](Chassis& c) { c.box.setActive(false); },
             [](Chassis& c) { c.box.setActive(true); }, false},
        Case{"made kinematic and back", [](Chassis& c) { c.rb->isKinematic = true; },
             [](Chassis& c) { c.rb->isKinematic = false; }, true}}) {
    SCOPED_TRACE(k.name);
    Chassis c;
    auto v = c.build();
    ASSERT_NE(v, nullptr);
    c.w.seconds(0.5);
    EXPECT_TRUE(v->rides(*c.rb));
    k.change(c);
    c.w.seconds(0.1);
    EXPECT_FALSE(v->rides(*c.rb));
    EXPECT_FALSE(RaycastVehicle::canRide(*c.rb));
    EXPECT_EQ(v->alive(), k.ridesAgain) << "gone with its body, kept through a switch of kind";
    k.undo(c);
    c.w.seconds(0.1);
    EXPECT_TRUE(RaycastVehicle::canRide(*c.rb));
    EXPECT_EQ(v->rides(*c.rb), k.ridesAgain);
    auto again = c.build();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->rides(*c.rb));
  }
}

}  // namespace
