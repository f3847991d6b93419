// SPDX-License-Identifier: MIT
// What a world owns: its object ids (a stale id stays dead when its slot is reused), its
// contexts, and the guard that stops unsafe changes while it walks its objects.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/behaviour.h"
#include "platform/engine/world.h"

using platform::Handle;
using platform::ObjectId;
using platform::SceneObject;
using platform::World;

namespace {

constexpr double kFrame = 1.0 / 60;

class Marker : public platform::Behaviour {};

TEST(ObjectIds, AStaleHandleReadsEmptyAfterItsSlotIsReused) {
  World w;
  SceneObject& first = w.createObject("First");
  Marker& mark = first.addComponent<Marker>();
  const ObjectId old = first.id();
  Handle<SceneObject> object(&first);
  Handle<Marker> component(&mark);
  w.destroy(first);
  // The slot is expected to be free once a frame has run after the destroy, so the second object
  // is created only after this.
  w.frame(kFrame);
  // Destroyed first, so the next object takes the freed slot.
  SceneObject& second = w.createObject("Second");
  second.addComponent<Marker>();
  // An assert, because the checks below would prove nothing if the second object had taken another
  // slot.
  ASSERT_EQ(second.id().index, old.index) << "the slot was not reused";
  // The index is the same, so the generation alone tells the old id from the new one.
  EXPECT_NE(second.id().generation, old.generation);
  EXPECT_EQ(w.resolve(old), nullptr);
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_EQ(object.get(), nullptr);
  EXPECT_EQ(w.resolve(second.id()), &second);
}

TEST(ObjectIds, EachWorldHasItsOwnTable) {
  // Held by pointer so that this world can be ended halfway through while `kept` lives on.
  auto a = std::make_unique<World>();
  World b;
  SceneObject& inA = a->createObject("A");
  SceneObject& inB = b.createObject("B");
  EXPECT_EQ(inA.id().index, inB.id().index) << "both start from the first slot";
  EXPECT_EQ(b.resolve(inA.id()), &inB) << "an id means something only in its own world";
  // Unlike the bare id, which `b` resolves to its own object, a handle stays tied to the world its
  // object came from.
  Handle<SceneObject> kept(&inA);
  b.destroy(inB);
  b.frame(kFrame);
  EXPECT_EQ(kept.get(), &inA) << "another world's destroys leave it alone";
  a.reset();  // a handle may outlive its world (a static Instance does)
  EXPECT_FALSE(kept);
}

TEST(ComponentLookup, AKeptAnswerIsRenewedWhenAComponentIsAdded) {
  World w;
  SceneObject& o = w.createObject("O");
  // The miss comes first on purpose: a remembered null must not hide the component added next.
  EXPECT_EQ(o.getComponent<Marker>(), nullptr);
  Marker& m = o.addComponent<Marker>();
  EXPECT_EQ(o.getComponent<Marker>(), &m);
  EXPECT_EQ(o.getComponent<platform::Behaviour>(), &m) << "a base class finds it too";
  o.addComponent<Marker>();
  EXPECT_EQ(o.getComponent<Marker>(), &m) << "still the first";
}

// Starts at 0, so reading 0 from the second world shows that the 3 written in the first was not
// shared.
struct Counter {
  int value = 0;
};

TEST(WorldContext, IsMadeOnFirstUseAndBelongsToOneWorld) {
  World a, b;
  a.context<Counter>().value = 3;
  EXPECT_EQ(a.context<Counter>().value, 3);
  EXPECT_EQ(b.context<Counter>().value, 0);
}

#ifdef NDEBUG
constexpr bool kGuarded = false;
#else
constexpr bool kGuarded = true;
#endif

// Does `what` from inside its update, while the world walks.
class Meddler : public platform::Behaviour {
 public:
  // Empty until a test sets it, and calling an empty std::function throws, so onUpdate checks it
  // first.
  std::function<void(Meddler&)> what;

 protected:
  void onUpdate() override {
    if (what) what(*this);
  }
};

struct GuardCase {
  const char* name;
  std::function<void(Meddler&)> what;
  // EXPECT_DEATH matches this as a regular expression against what the dying process wrote to
  // stderr.
  const char* message;
};

class WalkGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(WalkGuard, StopsAnUnsafeChangeWithAMessage) {
  if (!kGuarded) GTEST_SKIP() << "the guard is in debug and sanitize builds";
#if !GTEST_HAS_DEATH_TEST
  GTEST_SKIP() << "death tests need a second process, which this platform has not";
#else
  // This style runs the test binary again for the child instead of carrying on from a bare fork,
  // which is unreliable once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const GuardCase& c = GetParam();
  // The statement runs in the child process, so the world is built inside it and the parent never
  // holds a half-changed one.
  EXPECT_DEATH(
      {
        World w;
        SceneObject& other = w.createObject("Other");
        w.createObject("M").addComponent<Meddler>().what = [&](Meddler& m) {
          (void)other;
          c.what(m);
        };
        w.frame(kFrame);
      },
      c.message);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    World, WalkGuard,
    testing::Values(GuardCase{"Reparenting",
                              [](Meddler& m) { m.object().setParent(m.world().findRoot("Other")); },
                              "setParent while the world walks"},
                    GuardCase{"ReplacingTheScene", [](Meddler& m) { m.world().replaceScene({}); },
                              "replaceScene inside a frame"},
                    GuardCase{"RunningAFrame", [](Meddler& m) { m.world().frame(kFrame); },
                              "frame inside a frame"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameterised suite registers as World/WalkGuard, so this plain test can share its name.
TEST(WalkGuard, LetsTheSameChangesThroughBetweenFrames) {
  World w;
  SceneObject& a = w.createObject("A");
  SceneObject& b = w.createObject("B");
  // A whole walk has begun and ended before the changes, so a guard left set after the frame would
  // show here.
  w.frame(kFrame);
  b.setParent(&a);
  EXPECT_EQ(b.parent(), &a);
  w.replaceScene({});
  EXPECT_TRUE(w.roots().empty());
}

}  // namespace
