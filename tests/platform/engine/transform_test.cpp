// SPDX-License-Identifier: MIT
// World poses through a parent chain.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <memory>
#include <vector>

#include "platform/engine/world.h"

using platform::ObjectId;
using platform::World;

namespace {

void expectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << a.x << " " << a.y << " " << a.z;
}

TEST(Transform, WorldPoseFollowsTheParentAndCanBeSetBack) {
  World w;
  auto& parent = w.createObject("P");
  parent.transform().setLocalPosition({10, 0, 0});
  parent.transform().setLocalEulerAngles({0, 90, 0});
  parent.transform().setLocalScale(glm::vec3(2.0f));
  auto& child = w.createObject("C", &parent);
  child.transform().setLocalPosition({0, 0, 1});
  // +Z turned 90 degrees about Y is +X; doubled by the parent's scale.
  expectNear(child.transform().position(), {12, 0, 0});
  child.transform().setPosition({0, 5, 0});
  expectNear(child.transform().position(), {0, 5, 0});
  expectNear(parent.transform().transformPoint({0, 0, 1}), {12, 0, 0});
  expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST(Transform, RotateAboutALocalAxisAndLookAt) {
  World w;
  auto& o = w.createObject("O");
  o.transform().rotate({0, 1, 0}, 90.0f);
  expectNear(o.transform().forward(), {1, 0, 0});
  o.transform().rotate({1, 0, 0}, 90.0f);  // about its own (turned) X axis
  expectNear(o.transform().forward(), {0, -1, 0});
  o.transform().setLocalPosition({0, 0, 0});
  o.transform().lookAt({0, 0, -5});
  expectNear(o.transform().forward(), {0, 0, -1});
  expectNear(o.transform().up(), {0, 1, 0});
}

TEST(Transform, EulerAnglesRoundTrip) {
  World w;
  auto& o = w.createObject("O");
  for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(350, 5, 0)}) {
    o.transform().setEulerAngles(e);
    const glm::quat back = platform::eulerToQuat(o.transform().eulerAngles());
    EXPECT_NEAR(std::abs(glm::dot(back, o.transform().rotation())), 1.0f, 1e-4f);
  }
}

TEST(Transform, MovingUnderANewParentKeepsTheWorldPose) {
  World w;
  auto& a = w.createObject("A");
  a.transform().setLocalPosition({5, 0, 0});
  auto& b = w.createObject("B");
  b.transform().setLocalPosition({1, 1, 1});
  b.setParent(&a);
  expectNear(b.transform().position(), {1, 1, 1});
  expectNear(b.transform().localPosition(), {-4, 1, 1});
  EXPECT_EQ(w.roots().size(), 1u);
  a.setParent(&b);  // a cycle: refused
  EXPECT_EQ(a.parent(), nullptr);
}

// World poses are cached; a cached pose must follow every write below and above it.
TEST(Transform, ACachedPoseFollowsWritesToItselfAndEveryAncestor) {
  World w;
  auto& top = w.createObject("Top");
  auto& mid = w.createObject("Mid", &top);
  auto& leaf = w.createObject("Leaf", &mid);
  leaf.transform().setLocalPosition({0, 0, 1});
  expectNear(leaf.transform().position(), {0, 0, 1});
  const auto seen = leaf.transform().worldVersion();
  EXPECT_EQ(leaf.transform().worldVersion(), seen) << "nothing was written";

  top.transform().setLocalPosition({10, 0, 0});
  expectNear(leaf.transform().position(), {10, 0, 1});
  EXPECT_NE(leaf.transform().worldVersion(), seen);
  mid.transform().setLocalEulerAngles({0, 90, 0});
  expectNear(leaf.transform().position(), {11, 0, 0});
  top.transform().setLocalScale(glm::vec3(2.0f));
  expectNear(leaf.transform().position(), {12, 0, 0});
  leaf.transform().setLocalPosition({0, 0, 2});
  expectNear(leaf.transform().position(), {14, 0, 0});
  expectNear(leaf.transform().forward(), {1, 0, 0});

  auto& other = w.createObject("Other");
  other.transform().setLocalPosition({0, 5, 0});
  leaf.setParent(&other, false);  // keeps its local pose under the new parent
  expectNear(leaf.transform().position(), {0, 5, 2});
}

// A cache trusts that its parent is the object's parent; every way of getting a parent (a tree
// built detached, as the loader does, then attached) must make it look again.
TEST(Transform, AnObjectReadAsARootThenAddedAsAChildFollowsItsParent) {
  World w;
  auto& parent = w.createObject("P");
  parent.transform().setLocalPosition({10, 0, 0});
  auto child = std::make_unique<platform::SceneObject>(w, "C");
  child->transform().setLocalPosition({0, 1, 0});
  platform::SceneObject& c = *child;
  const auto before = c.transform().worldVersion(7);  // cached as a root, checked in a pass
  expectNear(c.transform().worldMatrix()[3], {0, 1, 0});
  parent.addChild(std::move(child));
  expectNear(c.transform().worldMatrix()[3], {10, 1, 0});
  EXPECT_NE(c.transform().worldVersion(8), before);
}
// What a watcher of poses relies on: a write at or above a watched pose lists the object written,
// once until the next take and again after it; nothing else is listed; and the count follows the
// watched pose to a new parent and goes when it is unwatched.
TEST(Transform, WritesAtOrAboveAWatchedPoseAreListedOncePerTake) {
  World w;
  auto& top = w.createObject("Top");
  auto& mid = w.createObject("Mid", &top);
  auto& leaf = w.createObject("Leaf", &mid);
  auto& beside = w.createObject("Beside", &mid);
  auto& other = w.createObject("Other");
  leaf.transform().watch(0);
  std::vector<ObjectId> moved;

  top.transform().setLocalPosition({1, 0, 0});
  top.transform().setLocalPosition({2, 0, 0});
  mid.transform().rotate({0, 1, 0}, 10.0f);
  beside.transform().setLocalPosition({0, 1, 0});  // nothing watched at or below these two
  other.transform().setLocalPosition({0, 1, 0});
  leaf.transform().setLocalScale(glm::vec3(2.0f));
  w.takeMovedPoses(moved);
  EXPECT_EQ(moved, (std::vector<ObjectId>{top.id(), mid.id(), leaf.id()}));
  top.transform().setLocalPosition({2, 0, 0});  // the value it holds: not a write
  w.takeMovedPoses(moved);
  EXPECT_TRUE(moved.empty());
  top.transform().setLocalPosition({3, 0, 0});
  w.takeMovedPoses(moved);
  EXPECT_EQ(moved, std::vector<ObjectId>{top.id()});

  leaf.setParent(&other);
  w.takeMovedPoses(moved);
  EXPECT_EQ(moved, std::vector<ObjectId>{leaf.id()});
  EXPECT_FALSE(top.transform().watchedBelow());
  EXPECT_FALSE(mid.transform().watchedBelow());
  EXPECT_TRUE(other.transform().watchedBelow());
  top.transform().setLocalPosition({4, 0, 0});
  w.takeMovedPoses(moved);
  EXPECT_TRUE(moved.empty());

  leaf.transform().unwatch();
  EXPECT_FALSE(other.transform().watchedBelow());
  other.transform().setLocalPosition({5, 0, 0});
  w.takeMovedPoses(moved);
  EXPECT_TRUE(moved.empty());
}
}  // namespace
