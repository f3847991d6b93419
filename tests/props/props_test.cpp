// SPDX-License-Identifier: MIT
// The animated props: fixed per-frame rotators (also while paused and at any frame rate),
// RotateCheckpoint's axis choice, the clock-driven sky and texture scrollers, the arrow cycle,
// and the two followers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "platform/engine/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sky.h"
#include "props/camera_follow.h"
#include "props/dumble_rotated.h"
#include "props/dumble_rotated1.h"
#include "props/fan_physice_based.h"
#include "props/fan_physice_based1.h"
#include "props/moving_arrows.h"
#include "props/moving_textures.h"
#include "props/moving_textures_2.h"
#include "props/rotate1.h"
#include "props/rotate2.h"
#include "props/rotate_checkpoint.h"
#include "props/skybox_roataton.h"
#include "props/transform_follower.h"
#include "tests/support/test_world.h"

namespace {

using platform::SceneObject;
using testing_support::TestWorld;
using testing_support::TestWorldOptions;

// The angle turned about `axis` since the identity, in degrees (signed by the axis).
float turned(const SceneObject& o, glm::vec3 axis) {
  // The vector part along a unit axis is the sine of half the angle and w is its cosine, so twice
  // their arctangent is the signed turn. For 30 degrees that is atan2(0.259, 0.966) = 15, doubled.
  // A quaternion and its negative are the same rotation but read 360 degrees apart here, so the
  // expected turns are kept below 180.
  const glm::quat q = o.transform().localRotation();
  const float angle =
      glm::degrees(2.0f * std::atan2(glm::dot(glm::vec3(q.x, q.y, q.z), axis), q.w));
  return angle;
}

// `add` puts the component under test on a prop, and `perFrame` is its step in degrees about
// `axis`. GoogleTest finds `PrintTo` by argument lookup and shows the name in its messages.
struct RotatorCase {
  const char* name;
  std::function<void(SceneObject&)> add;
  glm::vec3 axis;
  float perFrame;
  friend void PrintTo(const RotatorCase& c, std::ostream* os) { *os << c.name; }
};

class Rotators : public testing::TestWithParam<RotatorCase> {};

// The two frame rates tell a fixed step from one scaled by elapsed time: Rotate2 must reach 75
// degrees after a second at 30 fps but 150 at 60 fps. The first 20 frames run with the clock
// stopped and must count in full, 50 degrees for Rotate2.
TEST_P(Rotators, TurnAFixedStepPerFrameEvenWhilePaused) {
  const RotatorCase& c = GetParam();
  for (double fps : {30.0, 60.0}) {
    TestWorldOptions o;
    o.fps = fps;
    TestWorld w(o);
    SceneObject& prop = w.object("Prop");
    c.add(prop);
    w.world().time().timeScale = 0.0;
    w.frames(20);
    EXPECT_NEAR(turned(prop, c.axis), 20 * c.perFrame, 1e-3) << fps;
    w.world().time().timeScale = 1.0;
    w.frames(static_cast<int>(fps) - 20);  // one second in all
    EXPECT_NEAR(turned(prop, c.axis), fps * c.perFrame, 1e-2) << fps;
  }
}

// Wraps a component type in a function object, so that different types can sit in one table of
// values.
template <class T>
std::function<void(SceneObject&)> adds() {
  return [](SceneObject& o) { o.addComponent<T>(); };
}

// The axes are all positive unit vectors and the direction is in the sign of the step. The largest
// total is 2.5 * 60 = 150 degrees, which `turned` can still read without ambiguity. The names
// become part of the test names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Props, Rotators,
    testing::Values(RotatorCase{"Rotate1", adds<Rotate1>(), {0, 0, 1}, -2.5f},
                    RotatorCase{"Rotate2", adds<Rotate2>(), {0, 0, 1}, 2.5f},
                    RotatorCase{"FanPhysiceBased", adds<FanPhysiceBased>(), {0, 1, 0}, -0.5f},
                    RotatorCase{"FanPhysiceBased1", adds<FanPhysiceBased1>(), {0, 1, 0}, 0.5f},
                    RotatorCase{"DumbleRotated", adds<DumbleRotated>(), {1, 0, 0}, 0.7f},
                    RotatorCase{"DumbleRotated1", adds<DumbleRotated1>(), {1, 0, 0}, -0.7f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Props, RotateCheckpointTurnsAboutTheFirstFlaggedAxisOnly) {
  struct Case {
    bool x, y, z;
    glm::vec3 axis;
    float degrees;
  };
  // X wins over Y and Y over Z when several flags are set; with none set the prop must not turn.
  // Ten frames at 3 degrees give the 30, again with the clock stopped.
  for (const Case& c :
       {Case{true, true, true, {1, 0, 0}, 30}, Case{false, true, true, {0, 1, 0}, 30},
        Case{false, false, true, {0, 0, 1}, 30}, Case{false, false, false, {0, 1, 0}, 0}}) {
    TestWorld w;
    SceneObject& prop = w.object("Prop");
    auto& r = prop.addComponent<RotateCheckpoint>();
    r.rotateSpeed = 3.0f;
    r.rotateX = c.x;
    r.rotateY = c.y;
    r.rotateZ = c.z;
    w.world().time().timeScale = 0.0;
    w.frames(10);
    EXPECT_NEAR(turned(prop, c.axis), c.degrees, 1e-3);
    // `turned` sees only the part about one axis. w is the cosine of half the whole angle, so
    // cos(15) = 0.966 shows that no second axis was turned as well. The sign is dropped because q
    // and -q are the same rotation.
    EXPECT_NEAR(std::abs(prop.transform().localRotation().w), std::cos(glm::radians(c.degrees) / 2),
                1e-5);
  }
}

// The turn is made once and kept; a speed or an axis changed mid-run must still be followed.
TEST(Props, RotateCheckpointFollowsASpeedOrAxisChangedWhileTurning) {
  TestWorld w;
  SceneObject& prop = w.object("Prop");
  auto& r = prop.addComponent<RotateCheckpoint>();
  r.rotateY = true;
  r.rotateSpeed = 3.0f;
  w.frames(5);
  EXPECT_NEAR(turned(prop, {0, 1, 0}), 15.0f, 1e-3);
  r.rotateSpeed = 1.0f;
  // The new step adds to the turn already made: 5 * 3 + 5 * 1 = 20.
  w.frames(5);
  EXPECT_NEAR(turned(prop, {0, 1, 0}), 20.0f, 1e-3) << "after the speed changed";
  // Starts again from no rotation, so the turn read next belongs to the new axis alone.
  prop.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
  r.rotateY = false;
  r.rotateZ = true;
  w.frames(5);
  EXPECT_NEAR(turned(prop, {0, 0, 1}), 5.0f, 1e-3) << "after the axis changed";
}

TEST(Props, TextureScrollersAndTheSkyFollowTheGameClock) {
  TestWorld w;
  SceneObject& matObj = w.object("Shared");
  auto& shared = matObj.addComponent<platform::Material>();
  SceneObject& skyMat = w.object("SkyMat");
  auto& skyMaterial = skyMat.addComponent<platform::Material>();
  w.object("Sky").addComponent<platform::Sky>().material = &skyMaterial;
  // All the strips are given the same material, so a scroller that wrote to it directly would move
  // the others too.
  auto makeStrip = [&](const char* name) -> SceneObject& {
    SceneObject& o = w.object(name);
    o.addComponent<platform::MeshRenderer>().sharedMaterial = &shared;
    return o;
  };
  SceneObject& a = makeStrip("A");
  SceneObject& b = makeStrip("B");
  SceneObject& still = makeStrip("Still");
  w.seconds(4);  // the clock runs before the props exist: offsets come from the clock, not a start
  a.addComponent<MovingTextures>().speed = 0.5f;
  b.addComponent<MovingTextures_2>().speed = 0.5f;
  w.object("Sky turner").addComponent<SkyboxRoataton>();
  w.seconds(6);
  ASSERT_NEAR(w.world().time().time, 10.0, 1e-9);
  auto offset = [](SceneObject& o) {
    return o.getComponent<platform::MeshRenderer>()->drawnMaterial()->getTextureOffset("_MainTex");
  };
  // The clock stands at 10 s, so the offset is 0.5 * 10 = 5; counting from when the scroller was
  // added would give 0.5 * 6 = 3. One scroller moves along +y, the other along -x.
  EXPECT_NEAR(offset(a).x, 0.0f, 1e-5);
  EXPECT_NEAR(offset(a).y, 5.0f, 1e-4);
  EXPECT_NEAR(offset(b).x, -5.0f, 1e-4);
  EXPECT_NEAR(offset(b).y, 0.0f, 1e-5);
  EXPECT_EQ(shared.getTextureOffset("_MainTex"), glm::vec2(0.0f));  // copies, not the shared one
  // A renderer without a scroller must go on using the shared material and get no copy of its own.
  EXPECT_FALSE(still.getComponent<platform::MeshRenderer>()->hasOwnMaterial());
  EXPECT_NEAR(skyMaterial.getFloat("_Rotation"), 10.0f, 1e-4);
  w.world().time().timeScale = 0.0;  // paused: the clock stands, so do they
  w.seconds(2);
  EXPECT_NEAR(offset(a).y, 5.0f, 1e-4);
  EXPECT_NEAR(skyMaterial.getFloat("_Rotation"), 10.0f, 1e-4);
}

TEST(Props, ATextureScrollerWithSpeedZeroNeverScrolls) {
  TestWorld w;
  SceneObject& o = w.object("Strip");
  o.addComponent<platform::MeshRenderer>();
  // The speed is not set, so this check rests on the component's default.
  o.addComponent<MovingTextures>();
  w.seconds(3);
  EXPECT_EQ(o.getComponent<platform::MeshRenderer>()->material().getTextureOffset("_MainTex"),
            glm::vec2(0.0f));
}

TEST(Props, ArrowsLightOneAtATimeInTurn) {
  TestWorld w;
  SceneObject& one = w.object("one");
  SceneObject& two = w.object("two");
  SceneObject& three = w.object("three");
  SceneObject& sign = w.object("Sign");
  auto& arrows = sign.addComponent<MovingArrows>();
  arrows.one = &one;
  arrows.two = &two;
  arrows.three = &three;
  arrows.speed = 1.0f;
  // Joins the numbers of all lit arrows, so two lit together would read "12" and none an empty
  // string.
  auto lit = [&] {
    return std::string(one.activeSelf() ? "1" : "") + (two.activeSelf() ? "2" : "") +
           (three.activeSelf() ? "3" : "");
  };
  // The first frame lights arrow one; each later sample is a whole second further on. Five samples
  // take the cycle past its wrap from three back to one.
  w.frames(1);
  std::string seen = lit();
  for (int second = 0; second < 4; ++second) {
    w.seconds(1.0);
    seen += ',';
    seen += lit();
  }
  EXPECT_EQ(seen, "1,2,3,1,2");
  sign.setActive(false);  // the cycle ends with the object and does not start again
  w.seconds(2);
  sign.setActive(true);
  w.seconds(2);
  // Arrow two was the last one lit, and its own active flag stays set when the sign is switched
  // off.
  EXPECT_EQ(lit(), "2");
}

// A target and its follower with an offset of 2 up and 5 back. The target stands away from the
// origin, so a follower that ignored its position would be caught. The space and `lookAt` keep
// their defaults unless a test changes them.
struct Follow {
  TestWorld w;
  SceneObject* target = nullptr;
  SceneObject* follower = nullptr;
  TransformFollower* f = nullptr;
  Follow() {
    target = &w.object("Target");
    target->transform().setLocalPosition({3, 1, 4});
    follower = &w.object("Follower");
    f = &follower->addComponent<TransformFollower>();
    f->target = target;
    f->offsetPosition = {0, 2, -5};
  }
  // The frame gives the follower its chance to react; without it a test would read the pose from
  // before the turn.
  void turnTarget(float yaw) {
    target->transform().setLocalEulerAngles({0, yaw, 0});
    w.frames(1);
  }
};

TEST(Props, TheFollowerKeepsItsOffsetInTheTargetsFrameAndFacesIt) {
  Follow s;
  for (float yaw : {0.0f, 90.0f, 200.0f}) {
    s.turnTarget(yaw);
    // Taking the follower's position back into the target's frame must give the same offset at
    // every yaw. At 90 degrees the offset (0, 2, -5) points along (-5, 2, 0) in the world, which
    // puts the follower at (-2, 3, 4).
    const glm::vec3 local =
        s.target->transform().inverseTransformPoint(s.follower->transform().position());
    EXPECT_NEAR(glm::length(local - glm::vec3(0, 2, -5)), 0.0f, 1e-4) << yaw;
    const glm::vec3 toTarget =
        glm::normalize(s.target->transform().position() - s.follower->transform().position());
    // The dot product of two unit vectors is 1 only when they point the same way.
    EXPECT_NEAR(glm::dot(s.follower->transform().forward(), toTarget), 1.0f, 1e-4) << yaw;
  }
}

TEST(Props, TheFollowerInWorldSpaceKeepsAFixedDisplacement) {
  Follow s;
  s.f->offsetPositionSpace = TransformFollower::Space::World;
  for (float yaw : {0.0f, 90.0f, 200.0f}) {
    s.turnTarget(yaw);
    // No change of frame here: the follower stays at (3, 3, -1) however the target turns.
    const glm::vec3 d = s.follower->transform().position() - s.target->transform().position();
    EXPECT_NEAR(glm::length(d - glm::vec3(0, 2, -5)), 0.0f, 1e-4) << yaw;
  }
}

TEST(Props, TheFollowerWithoutLookAtCopiesTheTargetsRotation) {
  Follow s;
  s.f->lookAt = false;
  // Pitch and roll are set too, so copying the yaw alone would not pass.
  s.target->transform().setLocalEulerAngles({10, 70, 5});
  s.w.frames(1);
  const glm::quat a = s.follower->transform().rotation(), b = s.target->transform().rotation();
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-6);
}

TEST(Props, TheFollowerWithoutATargetWarnsEveryFrameAndStays) {
  Follow s;
  s.f->target = nullptr;
  // A place that is neither the origin nor the offset, so any move would show.
  s.follower->transform().setLocalPosition({7, 7, 7});
  s.w.frames(3);
  int warnings = 0;
  for (const auto& l : s.w.log().lines()) warnings += l == "Missing target ref !";
  EXPECT_EQ(warnings, 3);
  EXPECT_EQ(s.follower->transform().position(), glm::vec3(7, 7, 7));
}

TEST(Props, CameraFollowGoesToWhicheverObjectIsTaggedPlayer) {
  TestWorld w;
  SceneObject& a = w.object("A");
  a.setTag("Player");
  a.transform().setLocalPosition({1, 2, 3});
  SceneObject& b = w.object("B");
  b.transform().setLocalPosition({-4, 0, 9});
  SceneObject& cam = w.object("Cam");
  cam.transform().setLocalEulerAngles({0, 30, 0});
  // Kept to show that following changes the camera's position and leaves its rotation alone.
  const glm::quat turn = cam.transform().localRotation();
  cam.addComponent<camera_follow>();
  w.frames(1);
  EXPECT_EQ(cam.transform().position(), glm::vec3(1, 2, 3));
  // The tag passes from A to B, and a single frame must be enough to follow it, so the object
  // found earlier cannot be kept without checking its tag.
  a.setTag("Untagged");
  b.setTag("Player");
  w.frames(1);
  EXPECT_EQ(cam.transform().position(), glm::vec3(-4, 0, 9));
  EXPECT_EQ(cam.transform().localRotation(), turn);
  b.setActive(false);  // nobody tagged: it stays
  w.frames(1);
  EXPECT_EQ(cam.transform().position(), glm::vec3(-4, 0, 9));
  b.setActive(true);
  // C is tagged while B still is, so a tagged object is already waiting when B is destroyed.
  SceneObject& c = w.object("C");
  c.setTag("Player");
  c.transform().setLocalPosition({5, 5, 5});
  w.world().destroy(b);  // the one followed goes: the next one tagged is found
  w.frames(2);
  EXPECT_EQ(cam.transform().position(), glm::vec3(5, 5, 5));
}

}  // namespace
