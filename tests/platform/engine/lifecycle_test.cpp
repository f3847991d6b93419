// SPDX-License-Identifier: MIT
// The order in which the world calls a behaviour, on scene loads and activation changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/world.h"
#include "tests/platform/engine/recorder.h"

using enginetest::Journal;
using enginetest::Recorder;
using platform::SceneBuild;
using platform::SceneObject;
using platform::World;

namespace {

// Checks the order of lifecycle calls by having Recorder components write to a journal, which is
// compared whole or by the positions that at() finds, with -1 for an absent entry. LoadedScene
// builds a small scene detached and hands it to the world, so wake and enable are already in the
// journal when a test begins. Starts and updates need a frame, and destruction waits for the end
// of one. Tests clear the journal between steps to see only what the next change causes.
std::ptrdiff_t at(const Journal& j, const std::string& entry) {
  auto it = std::find(j.begin(), j.end(), entry);
  return it == j.end() ? -1 : it - j.begin();
}

// A scene of two roots, the second with a child, built detached like a loader does.
struct LoadedScene {
  // Declared before the world so that it is destroyed after it: the Recorders keep a reference to
  // it and write to it from their disable and destroy hooks.
  Journal journal;
  World world;
  Recorder* a = nullptr;
  Recorder* b = nullptr;
  Recorder* child = nullptr;
  Recorder* disabled = nullptr;

  LoadedScene() {
    SceneBuild build;
    auto ra = world.createDetached("A");
    a = &ra->addComponent<Recorder>(journal, "A");
    disabled = &ra->addComponent<Recorder>(journal, "Off");
    // Switched off while still detached, so it goes live disabled: it is woken with the scene but
    // gets no enable.
    disabled->setEnabled(false);
    auto rb = world.createDetached("B");
    b = &rb->addComponent<Recorder>(journal, "B");
    auto rc = world.createDetached("C");
    child = &rc->addComponent<Recorder>(journal, "C");
    // The child must be attached before rb is moved into the build below, because rb no longer
    // holds the object after that.
    rb->addChild(std::move(rc));
    build.roots.push_back(std::move(ra));
    build.roots.push_back(std::move(rb));
    // Wakes and enables the scene within this call, without a frame. Roots go in the order they
    // were pushed, and a parent before its child.
    world.replaceScene(std::move(build));
  }
};

TEST(Lifecycle, SceneLoadWakesAndEnablesEverythingBeforeAnyStart) {
  LoadedScene s;
  // Each component's wake is followed by its own enable before the next one wakes. Comparing the
  // whole journal also proves that no start has run yet.
  EXPECT_EQ(s.journal, (Journal{"A.wake", "A.enable", "Off.wake", "B.wake", "B.enable", "C.wake",
                                "C.enable"}));
  s.world.frame(1.0 / 60);
  const Journal& j = s.journal;
  // Starts in scene order, each before that behaviour's first update.
  EXPECT_LT(at(j, "A.start"), at(j, "B.start"));
  EXPECT_LT(at(j, "B.start"), at(j, "C.start"));
  // C is the last to start and A the first to update, so this one comparison shows that all three
  // starts come before the updates.
  EXPECT_LT(at(j, "C.start"), at(j, "A.update"));
  for (const char* n : {"A", "B", "C"}) EXPECT_GE(at(j, std::string(n) + ".update"), 0) << n;
}

TEST(Lifecycle, DisabledBehaviourIsWokenButNeverStartedOrUpdated) {
  LoadedScene s;
  for (int i = 0; i < 3; ++i) s.world.frame(1.0 / 60);
  EXPECT_GE(at(s.journal, "Off.wake"), 0);
  EXPECT_EQ(at(s.journal, "Off.start"), -1);
  EXPECT_EQ(s.disabled->updates, 0);

  s.disabled->setEnabled(true);
  // Enabling takes effect inside setEnabled, while the first start waits for the next frame and
  // comes just ahead of the first update.
  EXPECT_EQ(s.journal.back(), "Off.enable");
  s.world.frame(1.0 / 60);
  EXPECT_LT(at(s.journal, "Off.start"), at(s.journal, "Off.update"));
}

TEST(Lifecycle, ParentDeactivationDisablesChildrenAndReactivationEnablesThem) {
  LoadedScene s;
  s.world.frame(1.0 / 60);
  SceneObject& b = s.b->object();
  s.journal.clear();

  b.setActive(false);
  EXPECT_EQ(s.journal, (Journal{"B.disable", "C.disable"}));
  EXPECT_FALSE(s.child->object().activeInHierarchy());
  // The child's own flag is untouched by its parent; only its state in the hierarchy changes. That
  // is how it can come back with the parent.
  EXPECT_TRUE(s.child->object().activeSelf());
  // The counter is used because a Recorder journals only its first update, so later ones would not
  // show in the journal.
  const int before = s.child->updates;
  s.world.frame(1.0 / 60);
  EXPECT_EQ(s.child->updates, before) << "an inactive child must not update";

  s.journal.clear();
  b.setActive(true);
  EXPECT_EQ(s.journal, (Journal{"B.enable", "C.enable"})) << "wake and start happen once only";
}

TEST(Lifecycle, ChildSwitchedOffStaysOffWhenItsParentComesBack) {
  LoadedScene s;
  SceneObject& b = s.b->object();
  SceneObject& c = s.child->object();
  // The child goes off by its own flag before the parent does, so switching the parent back on
  // must not enable it.
  c.setActive(false);
  b.setActive(false);
  s.journal.clear();
  b.setActive(true);
  EXPECT_EQ(s.journal, (Journal{"B.enable"}));
  EXPECT_FALSE(c.activeInHierarchy());
}

TEST(Lifecycle, ObjectFirstActivatedLaterIsWokenThenStartedNextFrame) {
  Journal j;
  World w;
  SceneObject& parent = w.createObject("P");
  parent.setActive(false);
  SceneObject& o = w.createObject("O", &parent);
  o.addComponent<Recorder>(j, "O");
  w.frame(1.0 / 60);
  EXPECT_TRUE(j.empty()) << "nothing runs under an inactive parent";
  parent.setActive(true);
  // The wake was held back while the parent was inactive and now comes at once, inside setActive.
  // Start and update follow in the next frame.
  EXPECT_EQ(j, (Journal{"O.wake", "O.enable"}));
  w.frame(1.0 / 60);
  EXPECT_EQ(j, (Journal{"O.wake", "O.enable", "O.start", "O.update"}));
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndReachesChildren) {
  LoadedScene s;
  s.world.frame(1.0 / 60);
  s.journal.clear();
  // The handle turns false once the object is gone, so the test can ask about it after the
  // destroy, when s.b must no longer be followed.
  platform::Handle<SceneObject> b(&s.b->object());
  s.world.destroy(*b);
  EXPECT_TRUE(b) << "still there until the frame ends";
  EXPECT_TRUE(s.journal.empty());
  s.world.frame(1.0 / 60);
  EXPECT_FALSE(b);
  EXPECT_LT(at(s.journal, "B.disable"), at(s.journal, "B.destroy"));
  EXPECT_GE(at(s.journal, "C.destroy"), 0);
  EXPECT_EQ(s.world.roots().size(), 1u);
}

TEST(Lifecycle, TagSearchSkipsInactiveObjects) {
  World w;
  SceneObject& a = w.createObject("A");
  SceneObject& hidden = w.createObject("Hidden", &a);
  hidden.setTag("Finish");
  SceneObject& shown = w.createObject("Shown");
  SceneObject& target = w.createObject("Target", &shown);
  target.setTag("Finish");
  // Both objects carry the tag, and the one under the earlier root is found first. Once A is off,
  // Hidden is inactive through its parent although its own flag is still on, so the search goes on
  // to Target.
  EXPECT_EQ(w.findWithTag("Finish"), &hidden);
  a.setActive(false);
  EXPECT_EQ(w.findWithTag("Finish"), &target);
  EXPECT_EQ(w.findWithTag("finish"), nullptr) << "tags compare exactly";
}

}  // namespace

namespace {

// Switches a sibling on from its own disable, as a panel controller might while its scene goes.
class Reviver : public platform::Behaviour {
 public:
  SceneObject* sleeper = nullptr;

 protected:
  void onDisable() override {
    if (sleeper) sleeper->setActive(true);
  }
};

TEST(Lifecycle, NothingWakesInsideASubtreeThatIsBeingDestroyed) {
  Journal j;
  World w;
  SceneObject& root = w.createObject("Root");
  auto& reviver = root.addComponent<Reviver>();
  SceneObject& sleeper = w.createObject("Sleeper", &root);
  // Switched off before the Recorder is added, so that setting up the test wakes nothing and the
  // journal starts empty.
  sleeper.setActive(false);
  sleeper.addComponent<Recorder>(j, "S");
  reviver.sleeper = &sleeper;
  w.frame(1.0 / 60);
  w.destroy(root);
  // The destroy is carried out at the end of this frame. Root's disable hook then switches the
  // sleeper on inside the dying subtree, and any wake or enable that caused would land in the
  // journal.
  w.frame(1.0 / 60);
  EXPECT_TRUE(j.empty()) << "woken on the way out: " << (j.empty() ? "" : j.front());
}

}  // namespace
