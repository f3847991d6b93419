// SPDX-License-Identifier: MIT
// Ray casts through the physics service: the first body on the line among the groups asked
// for, where it was met and what it was, the caster's own body passed through, and nothing on
// a clear line.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics/collider.h"
#include "platform/physics/collision_groups.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/test_world.h"

namespace {

using platform::BoxCollider;
using platform::Rigidbody;
using platform::SceneObject;
using testing_support::TestWorld;
namespace group = platform::collision_group;

// Along +Z from the origin: a mover (dynamic, floating) at z 3, a zone at z 6, a still wall at
// z 10 and a kinematic crate at z 14, each a metre deep.
struct Line {
  TestWorld w;
  SceneObject& mover = body("Mover", 3.0f, false, false);
  SceneObject& zone = body("Zone", 6.0f, true, false);
  SceneObject& wall = body("Wall", 10.0f, false, false, false);
  SceneObject& crate = body("Crate", 14.0f, false, true);

  SceneObject& body(const std::string& name, float z, bool trigger, bool kinematic,
                    bool moves = true) {
    SceneObject& o = w.object(name);
    o.transform().setLocalPosition({0.0f, 0.0f, z});
    auto& c = o.addComponent<BoxCollider>();
    c.size = {2.0f, 2.0f, 1.0f};
    c.isTrigger = trigger;
    if (moves && !trigger) {
      auto& rb = o.addComponent<Rigidbody>();
      rb.isKinematic = kinematic;
      rb.useGravity = false;
    }
    return o;
  }
  Line() { w.host().physics().flush(); }
};

struct RayCase {
  const char* name;
  int mask;
  bool ignoreMover;
  const char* hit;  // nullptr: nothing
  float nearFace;   // z of the face met
};

class RayCast : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayCast, MeetsTheFirstBodyOfTheGroupsAskedFor) {
  const RayCase& c = GetParam();
  Line line;
  const Rigidbody* ignore = c.ignoreMover ? line.mover.getComponent<Rigidbody>() : nullptr;
  const glm::vec3 from{0.0f, 0.0f, 0.0f}, to{0.0f, 0.0f, 20.0f};
  const auto hit = line.w.host().physics().rayCast(from, to, c.mask, ignore);
  if (!c.hit) {
    EXPECT_FALSE(hit.has_value()) << "met " << hit->object->name();
    return;
  }
  ASSERT_TRUE(hit.has_value());
  ASSERT_NE(hit->object, nullptr);
  EXPECT_EQ(hit->object->name(), c.hit);
  EXPECT_NEAR(hit->point.z, c.nearFace, 1e-3f);
  EXPECT_NEAR(hit->fraction, c.nearFace / 20.0f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f) << "the face turned towards the start";
}

INSTANTIATE_TEST_SUITE_P(
    Groups, RayCast,
    ::testing::Values(RayCase{"StillOnly", group::Static, false, "Wall", 9.5f},
                      RayCase{"SolidMeetsTheNearestBody", group::Solid, false, "Mover", 2.5f},
                      RayCase{"ItsOwnBodyIsPassedThrough", group::Solid, true, "Wall", 9.5f},
                      RayCase{"ZonesWhenAskedFor", group::Static | group::Zone, false, "Zone",
                              5.5f},
                      RayCase{"KinematicOnly", group::Kinematic, false, "Crate", 13.5f},
                      RayCase{"NothingOfTheGroupOnTheLine", group::Dynamic, true, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RayCastLine, AClearLineOrOneWithoutLengthMeetsNothing) {
  Line line;
  platform::PhysicsService& physics = line.w.host().physics();
  EXPECT_FALSE(physics.rayCast({5, 0, 0}, {5, 0, 20}, group::Solid | group::Zone).has_value());
  EXPECT_FALSE(physics.rayCast({0, 0, 0}, {0, 0, 1}, group::Solid).has_value())
      << "the line ends short of the mover";
}

}  // namespace
