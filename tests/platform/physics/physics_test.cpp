// SPDX-License-Identifier: MIT
// The physics service on small scenes built in place: bodies fall and rest, kinematic bodies
// push, written poses teleport, zones and solid contacts are told apart and reach both sides
// once, destroyed objects leave the world, and fast bodies do not pass thin plates.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/test_world.h"

namespace {

using platform::BoxCollider;
using platform::Rigidbody;
using platform::SceneObject;
using platform::SphereCollider;
using testing_support::TestWorld;

// Writes down every event it is told, as "zone:OTHER" or "solid:OTHER", into its own list or
// into one that outlives it.
class Listener : public platform::Behaviour {
 public:
  // With no journal given, events go to `heard`, which is lost together with the component.
  Listener() = default;
  // The journal is kept by address, so it must outlive this component; use it when the listening
  // object is itself destroyed during the test.
  explicit Listener(std::vector<std::string>& journal) : out_(&journal) {}
  std::vector<std::string> heard;
  void onZoneEntered(SceneObject& other) override { note("zone:" + other.name()); }
  void onContactBegan(SceneObject& other) override { note("solid:" + other.name()); }

 private:
  void note(std::string what) { (out_ ? *out_ : heard).push_back(std::move(what)); }
  // Null means the listener's own list is in use.
  std::vector<std::string>* out_ = nullptr;
};

// Destroys whatever enters its zone.
class Shredder : public platform::Behaviour {
 public:
  void onZoneEntered(SceneObject& other) override { world().destroy(other); }
};

// A static floor, as it has no Rigidbody. The box is 1 m thick and centred at -0.5, which puts its
// top at y = 0, so a resting ball's centre is at a height equal to its radius.
SceneObject& ground(TestWorld& w) {
  SceneObject& g = w.object("Ground");
  g.transform().setLocalPosition({0, -0.5f, 0});
  g.addComponent<BoxCollider>().size = {40, 1, 40};
  return g;
}

// A dynamic body under gravity unless the caller turns that off. The object is a root, so `at` is
// its world position as well.
SceneObject& ball(TestWorld& w, const std::string& name, glm::vec3 at, float radius = 0.5f) {
  SceneObject& b = w.object(name);
  b.transform().setLocalPosition(at);
  b.addComponent<SphereCollider>().radius = radius;
  b.addComponent<Rigidbody>().mass = 2.0f;
  return b;
}

// A static trigger box: it reports what enters but holds nothing up. `size` is the full edge
// length, so {2, 2, 2} reaches 1 m from `at` each way.
SceneObject& zone(TestWorld& w, const std::string& name, glm::vec3 at, glm::vec3 size) {
  SceneObject& z = w.object(name);
  z.transform().setLocalPosition(at);
  auto& c = z.addComponent<BoxCollider>();
  c.size = size;
  c.isTrigger = true;
  return z;
}

TEST(Physics, ABodyFallsAndComesToRestOnTheGround) {
  TestWorld w;
  ground(w);
  SceneObject& b = ball(w, "Ball", {0, 3, 0});
  w.seconds(3);
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
  EXPECT_LT(glm::length(b.getComponent<Rigidbody>()->velocity()), 0.05f);
  // The ground counts too: a collider without a Rigidbody still gets a body.
  EXPECT_EQ(w.host().physics().bodyCount(), 2);
}

TEST(Physics, NothingMovesAtTimeScaleZero) {
  TestWorld w;
  ground(w);
  SceneObject& b = ball(w, "Ball", {0, 3, 0});
  w.world().time().timeScale = 0.0;
  // Compared after a second of frames: the frames still run at scale zero, but none of them may
  // step the physics.
  const auto steps = w.host().physics().stepCount();
  w.seconds(1);
  EXPECT_EQ(w.host().physics().stepCount(), steps);
  EXPECT_FLOAT_EQ(b.transform().position().y, 3.0f);
  // Restoring the scale must be enough to set the same ball falling again, with nothing rebuilt.
  w.world().time().timeScale = 1.0;
  w.seconds(0.5);
  EXPECT_LT(b.transform().position().y, 3.0f);
}

TEST(Physics, AWrittenPoseTeleportsTheBodyAndKeepsItsMotion) {
  TestWorld w;
  ground(w);
  SceneObject& b = ball(w, "Ball", {0, 0.5f, 0});
  w.seconds(0.5);
  b.getComponent<Rigidbody>()->setVelocity({3, 0, 0});
  // Written straight to the transform. The next frame has to carry this pose into the body, not
  // overwrite it with where the body was.
  b.transform().setPosition({10, 5, -4});
  w.frames(1);
  const glm::vec3 p = b.transform().position();
  // The slack covers the motion that is kept: at 3 m/s a 50 Hz step adds 0.06 m. Height gets a
  // looser bound because gravity goes on acting.
  EXPECT_NEAR(p.x, 10.0f, 0.2f);
  EXPECT_NEAR(p.z, -4.0f, 0.01f);
  EXPECT_GT(p.y, 4.5f);
  EXPECT_NEAR(b.getComponent<Rigidbody>()->velocity().x, 3.0f, 0.1f);
}

TEST(Physics, AKinematicArmDrivenByItsTransformPushesABody) {
  TestWorld w;
  ground(w);
  SceneObject& arm = w.object("Arm");
  arm.transform().setLocalPosition({0, 0.5f, 0});
  // Reaches 4 m each way along X and is 0.3 m thick. The ball's nearest point is at z = 0.8 - 0.4
  // = 0.4, clear of the arm's face at 0.15, so they start apart.
  arm.addComponent<BoxCollider>().size = {8, 1, 0.3f};
  arm.addComponent<Rigidbody>().isKinematic = true;
  SceneObject& b = ball(w, "Ball", {2.5f, 0.5f, 0.8f}, 0.4f);
  // The ball starts 0.1 m above its resting height of 0.4, so it is left to land before its
  // position is noted.
  w.seconds(0.2);
  const glm::vec3 before = b.transform().position();
  // Ninety turns of one degree make a quarter turn, with a frame after each so that physics sees a
  // sweep and not one jump.
  for (int i = 0; i < 90; ++i) {
    arm.transform().rotate({0, 1, 0}, -1.0f);  // sweeps towards +Z at x > 0
    w.frames(1);
  }
  EXPECT_GT(glm::length(b.transform().position() - before), 0.5f);
  EXPECT_FLOAT_EQ(arm.transform().position().y, 0.5f);  // physics never moves a kinematic body
}

struct EventCase {
  const char* name;
  bool trigger;       // the object the ball falls onto is a zone
  bool ballIsBody;    // the ball has a rigid body (else both are static: no events)
  const char* toPad;  // what the pad hears
  const char* toBall;
  // GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
  // struct.
  friend void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }
};

class ContactKinds : public testing::TestWithParam<EventCase> {};

TEST_P(ContactKinds, ReachBothSidesOnceAndStayApart) {
  const EventCase& c = GetParam();
  TestWorld w;
  SceneObject& pad = w.object("Pad");
  pad.transform().setLocalPosition({0, -0.5f, 0});
  auto& col = pad.addComponent<BoxCollider>();
  col.size = {10, 1, 10};
  col.isTrigger = c.trigger;
  auto& padEars = pad.addComponent<Listener>();
  SceneObject& b = w.object("Ball");
  // The ball's lowest point is at 0.5 and the pad's top at 0, so a dynamic ball starts clear and
  // has to fall into contact.
  b.transform().setLocalPosition({0, 1, 0});
  b.addComponent<SphereCollider>().radius = 0.5f;
  if (c.ballIsBody) b.addComponent<Rigidbody>();
  auto& ballEars = b.addComponent<Listener>();
  w.seconds(2);
  // Joining the whole list makes repeats visible: a contact told twice would read
  // "solid:Ball,solid:Ball" and fail the comparison.
  auto joined = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
    return s;
  };
  EXPECT_EQ(joined(padEars.heard), c.toPad);
  EXPECT_EQ(joined(ballEars.heard), c.toBall);
}

// Each side hears the other's name: in the first row the pad gets "zone:Ball" and the ball
// "zone:Pad". With no rigid body on either side both lists stay empty.
INSTANTIATE_TEST_SUITE_P(Physics, ContactKinds,
                         testing::Values(EventCase{"Zone", true, true, "zone:Ball", "zone:Pad"},
                                         EventCase{"Solid", false, true, "solid:Ball", "solid:Pad"},
                                         EventCase{"StaticZone", true, false, "", ""},
                                         EventCase{"StaticSolid", false, false, "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A static zone two levels down (Grand > Parent > Zone), 20 m from a floating ball, brought
// onto the ball by one kind of change; physics must follow each.
struct StaticMove {
  const char* name;
  // A plain function pointer, so the lambdas below capture nothing and look their objects up by
  // path in the world they are given.
  void (*move)(TestWorld& w);
  friend void PrintTo(const StaticMove& c, std::ostream* os) { *os << c.name; }
};

class StaticMoves : public testing::TestWithParam<StaticMove> {};

TEST_P(StaticMoves, AreFollowedByTheZone) {
  TestWorld w;
  SceneObject& grand = w.object("Grand");
  // Local offsets add up to the zone's world z: 10 + 5 + 5 = 20. The box reaches from 19 to 21,
  // far from the ball at the origin.
  grand.transform().setLocalPosition({0, 0, 10});
  SceneObject& parent = w.object("Parent", &grand);
  parent.transform().setLocalPosition({0, 0, 5});
  SceneObject& z = w.object("Zone", &parent);
  z.transform().setLocalPosition({0, 0, 5});
  auto& box = z.addComponent<BoxCollider>();
  box.size = {2, 2, 2};
  box.isTrigger = true;
  auto& ears = z.addComponent<Listener>();
  w.object("Holder").transform().setLocalPosition({0, 0, -10});
  // Without gravity the ball stays at the origin, so only the zone's move can bring the two
  // together.
  ball(w, "Ball", {0, 0, 0}).getComponent<Rigidbody>()->useGravity = false;
  // Lets physics take up the zone at its first place, so that what follows tests a change to a
  // known static body and not its creation.
  w.frames(3);
  ASSERT_TRUE(ears.heard.empty());
  GetParam().move(w);
  w.frames(3);
  EXPECT_EQ(ears.heard, std::vector<std::string>{"zone:Ball"});
}

INSTANTIATE_TEST_SUITE_P(
    Physics, StaticMoves,
    testing::Values(
        StaticMove{"ItsOwnPosition",
                   [](TestWorld& w) {
                     // 10 + 5 - 15 = 0: the zone lands on the ball.
                     w.at("Grand/Parent/Zone").transform().setLocalPosition({0, 0, -15});
                   }},
        StaticMove{"ItsParentsPosition",
                   [](TestWorld& w) {
                     // 10 - 15 + 5 = 0, with nothing written on the zone itself.
                     w.at("Grand/Parent").transform().setLocalPosition({0, 0, -15});
                   }},
        StaticMove{"ItsGrandparentsRotation",
                   [](TestWorld& w) {
                     // The zone lies 10 m beyond the grandparent along +Z. Half a turn puts it 10
                     // m the other way: 10 - 10 = 0.
                     w.at("Grand").transform().rotate({0, 1, 0}, 180.0f);
                   }},
        StaticMove{"ANewParentWithTheLocalPoseKept",
                   [](TestWorld& w) {
                     // With `false` the local z of 5 is kept, so under the holder the zone stands
                     // at -10 + 5 = -5, still short of the ball. The next line brings it to 0 and
                     // must use the new path, as the old one no longer leads to it.
                     w.at("Grand/Parent/Zone").setParent(&w.at("Holder"), false);
                     w.at("Holder/Zone").transform().setLocalPosition({0, 0, 10});
                   }},
        StaticMove{"ItsParentsNewParent",
                   [](TestWorld& w) { w.at("Grand/Parent").setParent(&w.at("Holder"), false); }},
        // The zone now counts under the holder, not under its old grandparent.
        StaticMove{"ItsNewParentMovedLater",
                   [](TestWorld& w) {
                     // Here the world pose is kept: the zone stays at z = 20, which is 30 from the
                     // holder.
                     w.at("Grand/Parent/Zone").setParent(&w.at("Holder"));
                     w.frames(2);
                     // Must leave the zone alone, since this is no longer one of its ancestors.
                     w.at("Grand").transform().setLocalPosition({0, 0, -20});
                     w.frames(2);
                     // -30 + 30 = 0: only a zone that follows its new parent reaches the ball.
                     w.at("Holder").transform().setLocalPosition({0, 0, -30});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Physics, AZoneIsEnteredAgainAfterTheBodyLeftIt) {
  TestWorld w;
  SceneObject& z = zone(w, "Zone", {0, 0, 0}, {2, 2, 2});
  auto& ears = z.addComponent<Listener>();
  // The ball starts inside the zone, and an overlap present from the start counts as entering.
  SceneObject& b = ball(w, "Ball", {0, 0, 0});
  b.getComponent<Rigidbody>()->useGravity = false;
  w.frames(3);
  EXPECT_EQ(ears.heard.size(), 1u);
  // Leaving adds nothing to the list, since the listener notes only entries. The frames after it
  // let physics see the two apart, without which the return would not be a new entry.
  b.transform().setPosition({10, 0, 0});
  w.frames(3);
  EXPECT_EQ(ears.heard.size(), 1u);
  b.transform().setPosition({0.5f, 0, 0});  // the scenario `move` does exactly this
  w.frames(3);
  EXPECT_EQ(ears.heard.size(), 2u);
}

TEST(Physics, AnEventForAnObjectDestroyedInTheSameStepIsDropped) {
  TestWorld w;
  // The shredder comes first both by name and by creation, and the test depends on its event being
  // told before the other zone's.
  SceneObject& shredder = zone(w, "A_Shredder", {0, 0, 0}, {3, 3, 3});
  shredder.addComponent<Shredder>();
  SceneObject& other = zone(w, "B_Zone", {0, 0, 0}, {3, 3, 3});
  auto& otherEars = other.addComponent<Listener>();
  SceneObject& b = ball(w, "Ball", {0, 0, 0});
  b.getComponent<Rigidbody>()->useGravity = false;
  // A list inside the ball's own listener could not be read after the ball is gone.
  std::vector<std::string> ballHeard;  // the ball's listener goes with the ball
  b.addComponent<Listener>(ballHeard);
  // Copied beforehand, because `b` must not be touched once the shredder has destroyed the ball.
  const platform::ObjectId id = b.id();
  w.frames(2);
  EXPECT_EQ(w.world().resolve(id), nullptr);
  EXPECT_TRUE(otherEars.heard.empty());  // queued behind the shredder's event, then dropped
  EXPECT_TRUE(ballHeard.empty());
  // The two zones are left; the ball's body went with its object.
  EXPECT_EQ(w.host().physics().bodyCount(), 2);
  w.frames(2);  // the world steps on without the destroyed body
}

TEST(Physics, DeactivatingAnObjectTakesItsBodyOutAndBackIn) {
  TestWorld w;
  ground(w);
  SceneObject& b = ball(w, "Ball", {0, 2, 0});
  w.frames(2);
  EXPECT_EQ(w.host().physics().bodyCount(), 2);
  // The object and its components stay alive while inactive, so the Rigidbody can still be asked
  // whether it is in the world.
  b.setActive(false);
  w.frames(2);
  EXPECT_EQ(w.host().physics().bodyCount(), 1);
  EXPECT_FALSE(b.getComponent<Rigidbody>()->inWorld());
  b.setActive(true);
  w.frames(2);
  EXPECT_EQ(w.host().physics().bodyCount(), 2);
  // Destroying takes the body out as deactivating does, leaving only the ground.
  w.world().destroy(b);
  w.frames(1);
  EXPECT_EQ(w.host().physics().bodyCount(), 1);
}

TEST(Physics, SolidCollidersBelowARigidBodyArePartOfItsBody) {
  TestWorld w;
  ground(w);
  SceneObject& cart = w.object("Cart");
  cart.transform().setLocalPosition({0, 3, 0});
  cart.addComponent<BoxCollider>().size = {1, 0.5f, 1};
  cart.addComponent<Rigidbody>();
  SceneObject& foot = w.object("Foot", &cart);
  // The foot's lowest point is 1 + 0.5 = 1.5 m below the cart's centre, so the cart should rest at
  // y = 1.5 and the foot at 0.5. Were the foot not part of the body, the cart would sink to 0.25,
  // half its own box height.
  foot.transform().setLocalPosition({0, -1, 0});
  foot.addComponent<SphereCollider>().radius = 0.5f;
  SceneObject& sensor = w.object("Sensor", &cart);  // a zone of its own that ignores its parent
  auto& zc = sensor.addComponent<BoxCollider>();
  zc.isTrigger = true;
  // Reaches 1.5 m from the cart's centre, so it overlaps both the cart's box and the foot; neither
  // may be reported.
  zc.size = {3, 3, 3};
  auto& heard = sensor.addComponent<Listener>();
  w.seconds(3);
  EXPECT_NEAR(cart.transform().position().y, 1.5f, 0.03f);  // standing on its foot
  EXPECT_NEAR(foot.transform().position().y, 0.5f, 0.03f);
  EXPECT_EQ(w.host().physics().bodyCount(), 3);  // ground, cart (with its foot), the sensor zone
  EXPECT_TRUE(heard.heard.empty());
  // At z = 1.2 with radius 0.3 the visitor is inside the sensor, which ends at 1.5, but its near
  // side at 0.9 is clear of the cart's box, which ends at 0.5.
  ball(w, "Visitor", {0, 1.5f, 1.2f}, 0.3f);
  w.frames(3);
  ASSERT_EQ(heard.heard.size(), 1u);
  EXPECT_EQ(heard.heard[0], "zone:Visitor");
}

// A rigid body whose colliders are all zones (a pickup) has no solid body to step or write
// back; its zone still follows its transform and is entered, dynamic or kinematic.
TEST(Physics, ARigidBodyWithOnlyZonesFollowsItsTransform) {
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
    TestWorld w;
    SceneObject& pickup = zone(w, "Pickup", {0, 0, 20}, {2, 2, 2});
    pickup.addComponent<Rigidbody>().isKinematic = kinematic;
    auto& ears = pickup.addComponent<Listener>();
    ball(w, "Ball", {0, 0, 0}).getComponent<Rigidbody>()->useGravity = false;
    w.frames(3);
    ASSERT_TRUE(ears.heard.empty());
    // The zone began 20 m away, so it is heard only if the write to the transform reaches it.
    pickup.transform().setLocalPosition({0, 0, 0});
    w.frames(3);
    EXPECT_EQ(ears.heard, std::vector<std::string>{"zone:Ball"});
  }
}

TEST(Physics, SwitchingToKinematicHoldsTheBodyAndBackLetsItFall) {
  TestWorld w;
  // There is no ground here, so the ball is held by the kinematic switch or not at all.
  SceneObject& b = ball(w, "Ball", {0, 10, 0});
  w.seconds(0.5);
  auto& rb = *b.getComponent<Rigidbody>();
  rb.isKinematic = true;
  // The flag is a plain field that physics picks up as frames run, so the height is noted only
  // after the switch has had time to take effect.
  w.frames(2);
  const float held = b.transform().position().y;
  w.seconds(1);
  EXPECT_FLOAT_EQ(b.transform().position().y, held);
  rb.isKinematic = false;
  w.seconds(0.5);
  EXPECT_LT(b.transform().position().y, held - 0.5f);
}

TEST(Physics, FrozenRotationStopsTheSpinAndUnfreezingFreesIt) {
  TestWorld w;
  SceneObject& b = w.object("Box");
  b.addComponent<BoxCollider>();
  auto& rb = b.addComponent<Rigidbody>();
  rb.useGravity = false;
  // With no angular drag, the constraint is all that can stop the spin.
  rb.angularDrag = 0.0f;
  // Runs a frame so that the body exists before a velocity is given to it.
  w.frames(1);
  rb.setAngularVelocity({0, 3, 0});
  // The constraints are bit flags and are combined with |. They are set after the spin, so
  // freezing has to cancel motion already under way.
  rb.constraints = Rigidbody::FreezeRotation | Rigidbody::FreezePositionX;
  w.frames(2);
  const glm::quat held = b.transform().rotation();
  w.seconds(0.5);
  EXPECT_EQ(b.transform().rotation(), held);
  EXPECT_FLOAT_EQ(glm::length(rb.angularVelocity()), 0.0f);
  rb.constraints = Rigidbody::None;
  w.frames(1);
  // Freezing brought the spin to zero and unfreezing does not restore it, so it is given again.
  // Half a second at 3 rad/s turns the box by about 1.5 rad.
  rb.setAngularVelocity({0, 3, 0});
  w.seconds(0.5);
  EXPECT_NE(b.transform().rotation(), held);
}

TEST(Physics, LinearDragSlowsABodyAsARate) {
  // No drag, light drag and heavy drag. By the formula below, 10 m/s ends near 10, 9.51 and 0.27
  // after one second.
  for (float drag : {0.0f, 0.05f, 3.5f}) {
    TestWorld w;
    SceneObject& b = w.object("Box");
    b.addComponent<BoxCollider>();
    auto& rb = b.addComponent<Rigidbody>();
    rb.useGravity = false;
    rb.drag = drag;
    w.frames(1);
    rb.setVelocity({10, 0, 0});
    w.seconds(1);
    // Each 50 Hz step keeps 1 - drag / 50 of the velocity.
    const float expected = 10.0f * std::pow(1.0f - drag / 50.0f, 50.0f);
    EXPECT_NEAR(rb.velocity().x, expected, 0.02f * 10.0f) << "drag " << drag;
  }
}

struct FastCase {
  const char* name;
  bool sphere;
  friend void PrintTo(const FastCase& c, std::ostream* os) { *os << c.name; }
};

class NoTunnelling : public testing::TestWithParam<FastCase> {};

TEST_P(NoTunnelling, At240KmhAThinPlateStopsTheBody) {
  TestWorld w;
  SceneObject& plate = w.object("Plate");
  plate.transform().setLocalPosition({0, 0, 20});
  // The plate's near face is at z = 19.75, and a body that is stopped stays on that side of z =
  // 20.
  plate.addComponent<BoxCollider>().size = {10, 10, 0.5f};
  SceneObject& b = w.object("Shot");
  if (GetParam().sphere)
    b.addComponent<SphereCollider>().radius = 0.3f;
  else
    b.addComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
  auto& rb = b.addComponent<Rigidbody>();
  rb.useGravity = false;
  w.frames(1);
  // 240 km/h is about 66.7 m/s, or 1.33 m in a 50 Hz step. That is more than the plate and the
  // body together (0.5 + 0.6 = 1.1 m), so checking only the end of each step could miss the plate
  // altogether.
  rb.setVelocity({0, 0, 240.0f / 3.6f});
  w.seconds(1);
  EXPECT_LT(b.transform().position().z, 20.0f);
}

INSTANTIATE_TEST_SUITE_P(Physics, NoTunnelling,
                         testing::Values(FastCase{"Sphere", true}, FastCase{"Box", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds a fresh world on every call, so two runs share no state. Returns seven floats for each
// ball, position then rotation with w first, in creation order: 42 in all.
std::vector<float> runPile() {
  TestWorld w;
  ground(w);
  std::vector<SceneObject*> balls;
  // Each ball starts 1.1 m above the last, more than its 1 m diameter, so none overlap. The small
  // sideways shifts make them land off centre and roll, which gives the solver many contacts to
  // repeat exactly.
  for (int i = 0; i < 6; ++i)
    balls.push_back(&ball(w, "Ball" + std::to_string(i), {0.3f * i, 1.0f + 1.1f * i, 0.1f * i}));
  w.seconds(3);
  std::vector<float> state;
  for (SceneObject* b : balls) {
    const glm::vec3 p = b->transform().position();
    const glm::quat q = b->transform().rotation();
    state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return state;
}

TEST(Physics, TheSameRunGivesTheSameStateToTheBit) {
  const std::vector<float> a = runPile();
  const std::vector<float> b = runPile();
  // Must hold before the memcmp, which reads the length of `a` from both buffers.
  ASSERT_EQ(a.size(), b.size());
  // Compares bits and not values, so even 0.0 against -0.0 counts as a difference.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(Physics, AHostWithNoPhysicsComponentsStepsOn) {
  TestWorld w;
  w.object("Nothing");
  w.seconds(1);
  EXPECT_EQ(w.host().physics().bodyCount(), 0);
  // Steps follow scaled time and not the number of bodies: one second at 50 Hz is 50 steps even in
  // an empty world.
  EXPECT_EQ(w.host().physics().stepCount(), 50u);
}

}  // namespace
