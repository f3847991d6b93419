// SPDX-License-Identifier: MIT
// Timed sequences and delayed calls: scaled waits, several at once, and never a resume on a
// dead or inactive owner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/world.h"

using platform::Handle;
using platform::SceneBuild;
using platform::SceneObject;
using platform::Sequence;
using platform::Wait;
using platform::World;

namespace {

// Runs coroutine sequences and delayed calls on a Timed behaviour and checks when, or whether,
// each step ran. Steps are noted as a name and an index with the game clock, and Fixture advances
// the world in whole frames and looks the steps up. A sequence runs to its first wait as soon as
// it is started, and later parts run from the world's frames. Several tests then take the owner
// away by deactivating, destroying or replacing it, and expect the remaining steps never to
// appear.
constexpr double kFrame = 1.0 / 60;

// Steps of its sequences land in `steps` with the game clock at which they ran.
class Timed : public platform::Behaviour {
 public:
  // Must be set before a sequence runs, because note() writes through it and the first note comes
  // before any wait.
  std::vector<std::pair<std::string, double>>* steps = nullptr;

  void run(std::string name, std::vector<double> waits) {
    // The name is copied into script() because it is used again as the second argument. Argument
    // order is not fixed, so moving it could leave that one empty.
    startSequence(script(name, std::move(waits)), name);
  }
  void later(double s) { callLater(&Timed::ring, s, "ring"); }
  void stop(const std::string& name) { stopSequences(name); }
  // A sequence that switches its own object off between two waits.
  void runSelfStopping() { startSequence(selfStopping(), "self"); }
  int rings = 0;

 private:
  // The parameters are taken by value so that they live in the coroutine's own frame. References
  // to the caller's strings and vectors would dangle after the first wait.
  Sequence script(std::string name, std::vector<double> waits) {
    note(name + ":0");
    for (std::size_t i = 0; i < waits.size(); ++i) {
      co_await Wait{waits[i]};
      // Step i + 1 follows wait i: waits of 1.0 and 0.5 give ":0" at once, ":1" at 1.0 s and ":2"
      // at 1.5 s.
      note(name + ":" + std::to_string(i + 1));
    }
  }
  Sequence selfStopping() {
    co_await Wait{0.5};
    object().setActive(false);
    note("self:after-off");  // the current step finishes; nothing after the next wait runs
    co_await Wait{0.5};
    note("self:resumed");
  }
  void ring() { ++rings; }
  void note(const std::string& s) { steps->push_back({s, time().time}); }
};

struct Fixture {
  // Declared before the world, so it outlives the behaviours that point to it.
  std::vector<std::pair<std::string, double>> steps;
  World world;
  Timed* timed = nullptr;
  Fixture() {
    timed = &world.createObject("T").addComponent<Timed>();
    timed->steps = &steps;
  }
  void run(double seconds) {
    // Rounds to whole frames, since the division can land just under a whole number and truncation
    // would lose a frame. 3.0 s gives 180 frames and 0.99 s gives 59.
    for (long i = 0, n = std::lround(seconds / kFrame); i < n; ++i) world.frame(kFrame);
  }
  // Gives the clock at the first note of that step, or -1 if it never ran. Game time starts at
  // zero, so the tests read a negative result as "did not run".
  double when(const std::string& step) const {
    for (const auto& [s, t] : steps)
      if (s == step) return t;
    return -1.0;
  }
};

TEST(Sequence, RunsToItsFirstWaitAtOnceAndResumesAfterEachWait) {
  Fixture f;
  f.timed->run("a", {1.0, 0.5});
  ASSERT_EQ(f.steps.size(), 1u) << "the part before the first wait runs synchronously";
  f.run(3.0);
  // Half a frame of tolerance absorbs rounding in the clock but still fails if the step runs one
  // frame early or late.
  EXPECT_NEAR(f.when("a:1"), 1.0, kFrame / 2);
  EXPECT_NEAR(f.when("a:2"), 1.5, kFrame / 2);
  EXPECT_EQ(f.world.pendingSequences(), 0u);
}

TEST(Sequence, SeveralRunSideBySide) {
  Fixture f;
  f.timed->run("slow", {2.0});
  f.timed->run("fast", {0.5, 0.5});
  f.run(3.0);
  EXPECT_NEAR(f.when("fast:1"), 0.5, kFrame / 2);
  EXPECT_NEAR(f.when("fast:2"), 1.0, kFrame / 2);
  EXPECT_NEAR(f.when("slow:1"), 2.0, kFrame / 2);
}

TEST(Sequence, WaitsCountScaledGameTime) {
  struct Case {
    double scale, realSeconds;
    bool done;
  };
  // At half scale, 1.9 s is 114 frames and 0.95 s of game time, just short of the wait, while 2.1
  // s is 126 frames and 1.05 s. At scale zero even a minute of frames moves nothing.
  for (const Case c : {Case{1.0, 0.99, false}, Case{1.0, 1.01, true}, Case{0.5, 1.9, false},
                       Case{0.5, 2.1, true}, Case{0.0, 60.0, false}}) {
    Fixture f;
    f.world.time().timeScale = c.scale;
    f.timed->run("w", {1.0});
    f.run(c.realSeconds);
    EXPECT_EQ(f.when("w:1") >= 0, c.done)
        << "scale " << c.scale << " after " << c.realSeconds << " s";
  }
}

TEST(Sequence, ZeroSecondWaitResumesNextFrameNotTheSameOne) {
  Fixture f;
  f.timed->run("z", {0.0, 0.0});
  f.world.frame(kFrame);
  EXPECT_GE(f.when("z:1"), 0);
  // The second zero wait begins during this frame's resume and must not be taken up in the same
  // pass.
  EXPECT_LT(f.when("z:2"), 0);
  f.world.frame(kFrame);
  EXPECT_GE(f.when("z:2"), 0);
}

TEST(Sequence, DeactivatingTheObjectStopsItForGood) {
  Fixture f;
  f.timed->run("a", {1.0});
  f.run(0.5);
  f.timed->object().setActive(false);
  // The sequence is dropped inside setActive, not at the next frame, so a quick off and on cannot
  // save it.
  EXPECT_EQ(f.world.pendingSequences(), 0u);
  f.timed->object().setActive(true);
  f.run(2.0);
  EXPECT_LT(f.when("a:1"), 0) << "a stopped sequence does not come back with its object";
}

TEST(Sequence, DeactivatingAParentStopsTheChildsSequences) {
  Fixture f;
  SceneObject& parent = f.world.createObject("P");
  Timed& child = f.world.createObject("C", &parent).addComponent<Timed>();
  child.steps = &f.steps;
  child.run("c", {1.0});
  // No frame runs between the two switches, so the child's sequence has to be cancelled by the
  // deactivation itself, passed down from the parent.
  parent.setActive(false);
  parent.setActive(true);
  f.run(2.0);
  EXPECT_LT(f.when("c:1"), 0);
}

TEST(Sequence, DisablingTheBehaviourAloneKeepsItRunning) {
  Fixture f;
  f.timed->run("a", {1.0});
  // Sequences depend on the object being active, not on the behaviour being enabled, so this wait
  // still completes.
  f.timed->setEnabled(false);
  f.run(1.5);
  EXPECT_GE(f.when("a:1"), 0);
}

TEST(Sequence, SwitchingItsOwnObjectOffFinishesTheStepThenStops) {
  Fixture f;
  f.timed->runSelfStopping();
  f.run(2.0);
  EXPECT_GE(f.when("self:after-off"), 0);
  EXPECT_LT(f.when("self:resumed"), 0);
  EXPECT_EQ(f.world.pendingSequences(), 0u);
}

TEST(Sequence, StopByNameLeavesTheOthers) {
  Fixture f;
  f.timed->run("a", {1.0});
  f.timed->run("b", {1.0});
  f.timed->stop("a");
  f.run(1.5);
  EXPECT_LT(f.when("a:1"), 0);
  EXPECT_GE(f.when("b:1"), 0);
}

TEST(Sequence, StartedOnAnInactiveObjectIsDropped) {
  Fixture f;
  f.timed->object().setActive(false);
  f.timed->run("a", {0.1});
  // Not even "a:0" is noted: calling script() only creates the coroutine, and its body does not
  // run when the start is refused.
  EXPECT_TRUE(f.steps.empty());
  EXPECT_EQ(f.world.pendingSequences(), 0u);
}

TEST(Sequence, DestroyedOwnerIsNeverResumed) {
  Fixture f;
  f.timed->run("a", {1.0});
  f.timed->later(1.0);
  // The sequence and the delayed call are both pending here. The owner goes at the end of the next
  // frame, so f.timed must not be used after that.
  f.world.destroy(f.timed->object());
  f.run(2.0);  // under the sanitizers a resume of the dead owner would be a use after free
  EXPECT_LT(f.when("a:1"), 0);
  EXPECT_EQ(f.world.pendingSequences(), 0u);
}

TEST(DelayedCall, RunsOnceAfterItsDelayInGameTime) {
  Fixture f;
  f.timed->later(1.0);
  f.run(0.9);
  EXPECT_EQ(f.timed->rings, 0);
  // 54 and 12 frames make 66, past the 60 that one second needs. The two further seconds show that
  // the call does not repeat.
  f.run(0.2);
  EXPECT_EQ(f.timed->rings, 1);
  f.run(2.0);
  EXPECT_EQ(f.timed->rings, 1);
}

TEST(DelayedCall, HeldAtTimeScaleZero) {
  Fixture f;
  f.world.time().timeScale = 0.0;
  f.timed->later(0.5);
  f.run(5.0);
  EXPECT_EQ(f.timed->rings, 0);
  f.world.time().timeScale = 1.0;
  // The five seconds at scale zero counted for nothing, so the full 0.5 s is still owed: 30 of
  // these 36 frames.
  f.run(0.6);
  EXPECT_EQ(f.timed->rings, 1);
}

// A scene load while sequences and delayed calls of the old scene are pending: they die with
// it, the kept object's go on.
TEST(SceneLoad, PendingSequencesAndCallsOfTheOldSceneDieWithIt) {
  std::vector<std::pair<std::string, double>> steps;
  World world;
  SceneObject& kept = world.createObject("Kept");
  world.keepForRun(kept);
  Timed& survivor = kept.addComponent<Timed>();
  survivor.steps = &steps;
  Timed& doomed = world.createObject("Doomed").addComponent<Timed>();
  doomed.steps = &steps;

  survivor.run("kept", {1.0});
  doomed.run("gone", {1.0});
  doomed.later(1.0);
  // The provider supplies a scene with no roots, so the single root left at the end can only be
  // the kept object.
  world.setSceneProvider([](int index, SceneBuild& out, std::string&) {
    out.buildIndex = index;
    return true;
  });
  world.requestLoad(1);
  // Two seconds of frames, well past both one-second waits, so a step that is still missing was
  // cancelled and is not merely late. The doomed reference is not used after the load.
  for (int i = 0; i < 120; ++i) world.frame(kFrame);

  auto ran = [&](const std::string& s) {
    for (const auto& st : steps)
      if (st.first == s) return true;
    return false;
  };
  EXPECT_TRUE(ran("kept:1"));
  EXPECT_FALSE(ran("gone:1"));
  EXPECT_EQ(world.activeSceneIndex(), 1);
  EXPECT_EQ(world.roots().size(), 1u);
}

}  // namespace
