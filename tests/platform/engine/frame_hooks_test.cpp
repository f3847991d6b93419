// SPDX-License-Identifier: MIT
// The frame hooks: which classes have them, the order within a frame, and the walks' lists kept
// exact while components are switched on and off during a walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/world.h"

using platform::Component;
using platform::FrameHook;
using platform::hookBit;
using platform::SceneObject;
using platform::World;

namespace {

// Checks the world's per-hook lists by letting components write their hook calls into a journal
// and comparing it with the exact order expected. Static asserts pin which hooks a class is found
// to have, since that decides the lists it can join. The walk tests share Walked, five started
// components, and each WalkCase makes one of them switch or destroy others from inside its update.
// Each case runs two frames: the one in which the change happens, then one with the changes
// settled.
constexpr double kFrame = 1.0 / 60;

class Quiet : public platform::Behaviour {
 protected:
  void onStart() override {}
};
class Updates : public platform::Behaviour {
 protected:
  void onUpdate() override {}
};
class StillUpdates : public Updates {};  // inherits the override
class Steps : public platform::Behaviour {
 protected:
  void onInput() override {}
  void onFixedStep() override {}
  void onLateUpdate() override {}
};

// onStart is overridden here but is not a frame hook, so the mask is zero. These checks run at
// compile time, so a hook that is no longer detected stops the build.
static_assert(platform::frameHooksOf<Quiet>() == 0);
static_assert(platform::frameHooksOf<Updates>() == hookBit(FrameHook::Update));
static_assert(platform::frameHooksOf<StillUpdates>() == hookBit(FrameHook::Update));
static_assert(platform::frameHooksOf<Steps>() ==
              (hookBit(FrameHook::Input) | hookBit(FrameHook::FixedStep) |
               hookBit(FrameHook::LateUpdate)));

using Journal = std::vector<std::string>;

// Notes each hook; `act` runs inside its update, to switch others while the world walks.
class Noter : public platform::Behaviour {
 public:
  // The journal is held by reference, so tests declare it before the World: locals die in reverse
  // order and it outlives the component.
  Noter(Journal& j, std::string name) : journal(j), name(std::move(name)) {}
  Journal& journal;
  std::string name;
  std::function<void()> act;

 protected:
  void onInput() override { journal.push_back(name + ".input"); }
  void onFixedStep() override { journal.push_back(name + ".fixed"); }
  void onUpdate() override {
    // The entry is written before act runs, so a component that switches itself off still shows in
    // this frame's journal. An empty act is skipped because calling an empty std::function throws.
    journal.push_back(name + ".update");
    if (act) act();
  }
  void onLateUpdate() override { journal.push_back(name + ".late"); }
};

// Reduces the journal to component names in update order: "B.update" loses its last 7 characters
// and gives "B". Fixed steps are left out too, which matters because a 1/60 s frame does not
// always owe one.
std::vector<std::string> updates(const Journal& j) {
  std::vector<std::string> out;
  for (const auto& e : j)
    if (e.ends_with(".update")) out.push_back(e.substr(0, e.size() - 7));
  return out;
}

TEST(FrameHooks, AFrameReadsInputBeforeItsFixedStepsThenUpdatesThenLateUpdates) {
  Journal j;
  World w;
  w.createObject("A").addComponent<Noter>(j, "A");
  w.frame(0.0);  // the start pass (no fixed step)
  j.clear();
  // One whole fixed step of time makes exactly one step due, so every hook appears once and the
  // whole journal can be compared.
  w.frame(w.time().fixedDeltaTime);
  EXPECT_EQ(j, (Journal{"A.input", "A.fixed", "A.update", "A.late"}));
}

TEST(FrameHooks, OnlyComponentsWithAHookAreOnItsList) {
  World w;
  // Fifty components without a frame hook would stand out in the sizes below if the lists took in
  // everything.
  for (int i = 0; i < 50; ++i) w.createObject("Q").addComponent<Quiet>();
  w.createObject("U").addComponent<Updates>();
  auto& steps = w.createObject("S").addComponent<Steps>();
  w.frame(kFrame);
  EXPECT_EQ(w.hookListSize(FrameHook::Update), 1u);
  EXPECT_EQ(w.hookListSize(FrameHook::FixedStep), 1u);
  EXPECT_EQ(w.hookListSize(FrameHook::Input), 1u);
  EXPECT_EQ(w.hookListSize(FrameHook::LateUpdate), 1u);
  steps.object().setActive(false);
  w.frame(kFrame);  // dropped at the end of the frame it went off in
  EXPECT_EQ(w.hookListSize(FrameHook::FixedStep), 0u);
  EXPECT_EQ(w.hookListSize(FrameHook::Update), 1u);
  steps.object().setActive(true);
  // Joining does not wait for a frame, unlike leaving: the size is read straight after the object
  // is switched on.
  EXPECT_EQ(w.hookListSize(FrameHook::FixedStep), 1u);
}

// Five started components A..E in start order; one of them acts during the update walk.
struct Walked {
  Journal j;
  World w;
  std::vector<platform::Handle<Noter>> n;  // one of them may be destroyed
  Walked() {
    for (const char* name : {"A", "B", "C", "D", "E"})
      n.emplace_back(&w.createObject(name).addComponent<Noter>(j, name));
    // This frame gets the starts out of the way, and clearing the journal leaves only what the
    // case itself causes.
    w.frame(kFrame);
    j.clear();
  }
  // Takes 'A' to 'E' only: 'C' - 'A' is 2, the third handle. The component must still exist, since
  // the handle is dereferenced.
  Noter& operator[](char c) { return *n[static_cast<std::size_t>(c - 'A')]; }
};

struct WalkCase {
  const char* name;
  std::function<void(Walked&)> setUp;  // before the frame (which components act, and how)
  std::vector<std::string> thisFrame, nextFrame;
};

class ChangesDuringAWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(ChangesDuringAWalk, SeeWhatIsLiveWhenTheWalkGetsThere) {
  Walked s;
  GetParam().setUp(s);
  s.w.frame(kFrame);
  EXPECT_EQ(updates(s.j), GetParam().thisFrame);
  s.j.clear();
  // The actions are removed so that the second frame shows the lists as the first one left them.
  // The handle is tested because the destroy case leaves B's empty by now.
  for (const auto& n : s.n)
    if (n) n->act = nullptr;
  s.w.frame(kFrame);
  EXPECT_EQ(updates(s.j), GetParam().nextFrame);
}

INSTANTIATE_TEST_SUITE_P(
    FrameHooks, ChangesDuringAWalk,
    testing::Values(WalkCase{"DisablingOneAhead",
                             [](Walked& s) { s['B'].act = [&s] { s['D'].setEnabled(false); }; },
                             {"A", "B", "C", "E"},
                             {"A", "B", "C", "E"}},
                    WalkCase{"EnablingOneAhead",
                             [](Walked& s) {
                               // D is off before the frame begins and B turns it on mid-walk. D
                               // comes after B in start order, so the same walk still reaches it.
                               s['D'].setEnabled(false);
                               s['B'].act = [&s] { s['D'].setEnabled(true); };
                             },
                             {"A", "B", "C", "D", "E"},
                             {"A", "B", "C", "D", "E"}},
                    WalkCase{"EnablingOneBehind",
                             [](Walked& s) {
                               // By the time C acts the walk has passed A's place, so A misses
                               // this frame and leads the next one.
                               s['A'].setEnabled(false);
                               s['C'].act = [&s] { s['A'].setEnabled(true); };
                             },
                             {"B", "C", "D", "E"},
                             {"A", "B", "C", "D", "E"}},
                    WalkCase{"SwitchingItselfOffAndOneAheadOffAndOnAgain",
                             [](Walked& s) {
                               // C has already noted its update, so it is missing only from the
                               // next frame. E goes off and on before the walk reaches it and must
                               // run exactly once, neither skipped nor listed twice.
                               s['C'].act = [&s] {
                                 s['C'].object().setActive(false);
                                 s['E'].setEnabled(false);
                                 s['E'].setEnabled(true);
                               };
                             },
                             {"A", "B", "C", "D", "E"},
                             {"A", "B", "D", "E"}},
                    WalkCase{"DestroyingOneAheadWaitsForTheFrameEnd",
                             [](Walked& s) { s['A'].act = [&s] { s.w.destroy(s['B'].object()); }; },
                             {"A", "B", "C", "D", "E"},
                             {"A", "C", "D", "E"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameHooks, AComponentSwitchedOffAndOnKeepsItsPlaceInStartOrder) {
  Walked s;
  s['A'].setEnabled(false);
  // A frame passes while A is off, so that it really leaves the list. Rejoining at the back would
  // then give B, C, D, E, A.
  s.w.frame(kFrame);
  s['A'].setEnabled(true);
  s.j.clear();
  s.w.frame(kFrame);
  EXPECT_EQ(updates(s.j), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST(FixedSteps, AStallRunsAtMostTheClampAndDropsTheBacklog) {
  Journal j;
  World w;
  w.createObject("A").addComponent<Noter>(j, "A");
  w.frame(0.0);
  const auto fixed = [&j] { return std::count(j.begin(), j.end(), std::string("A.fixed")); };
  w.frame(2.0);  // a two-second stall: 100 steps owed
  EXPECT_EQ(fixed(), w.maxFixedStepsPerFrame);
  EXPECT_EQ(w.time().fixedSteps, static_cast<std::uint64_t>(w.maxFixedStepsPerFrame));
  w.frame(kFrame);  // the backlog is gone, not paid off later
  EXPECT_EQ(fixed(), w.maxFixedStepsPerFrame);
  // The step is 0.02 s, as 2 s owes 100 of them. One 1/60 s frame brings about 0.0167 s, too
  // little for a step; the second brings the total to about 0.033 s, enough for one.
  w.frame(kFrame);
  EXPECT_EQ(fixed(), w.maxFixedStepsPerFrame + 1);
}

}  // namespace
