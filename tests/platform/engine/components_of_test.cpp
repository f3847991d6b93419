// SPDX-License-Identifier: MIT
// The world's per-type component lists: after any mix of components joining, objects being
// destroyed and scenes being replaced, each list holds exactly what a walk of the scene finds of
// that type, in the walk's order, subclasses and cross-cast interfaces included.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/world.h"

namespace {

using platform::Component;
using platform::SceneObject;
using platform::World;

constexpr double kFrame = 1.0 / 60;

class Sound : public platform::Behaviour {};
class LoudSound : public Sound {};
class Marker {
 public:
  virtual ~Marker() = default;
};
class MarkedSound : public Sound, public Marker {};
class Other : public platform::Behaviour {};

// What a walk finds of type T, as the lists must hold it.
template <class T>
std::vector<T*> walked(World& w) {
  std::vector<T*> out;
  w.forEachComponent([&](Component& c) {
    if (T* t = dynamic_cast<T*>(&c)) out.push_back(t);
  });
  return out;
}

void expectLists(World& w, const std::string& after) {
  SCOPED_TRACE("after " + after);
  EXPECT_EQ(w.componentsOf<Sound>(), walked<Sound>(w));
  EXPECT_EQ(w.componentsOf<Marker>(), walked<Marker>(w));
  EXPECT_EQ(w.componentsOf<Other>(), walked<Other>(w));
}

struct Step {
  const char* what;
  std::function<void(World&)> run;
};

TEST(ComponentsOf, HoldWhatAWalkFindsThroughJoinsDestroysAndSceneLoads) {
  World w;
  SceneObject& a = w.createObject("A");
  a.addComponent<Sound>();
  a.addComponent<Other>();
  w.createObject("B").addComponent<MarkedSound>();
  const std::vector<Step> steps = {
      {"the first look", [](World&) {}},
      {"components joining",
       [](World& w) {
         SceneObject& c = w.createObject("C");
         c.addComponent<LoudSound>();
         c.addComponent<MarkedSound>();
         w.findRoot("A")->addComponent<Sound>();
       }},
      {"a destroy at the frame's end",
       [](World& w) {
         w.destroy(*w.findRoot("B"));
         w.frame(kFrame);
       }},
      {"a join after a destroy, before anyone looked",
       [](World& w) {
         w.destroy(*w.findRoot("C"));
         w.frame(kFrame);
         w.createObject("D").addComponent<MarkedSound>();
       }},
      {"a child's components",
       [](World& w) {
         SceneObject& e = w.createObject("E", w.findRoot("D"));
         e.addComponent<Other>();
         e.addComponent<Sound>();
       }},
      {"a new scene",
       [](World& w) {
         platform::SceneBuild build;
         build.roots.push_back(w.createDetached("F"));
         build.roots.back()->addComponent<LoudSound>();
         build.roots.back()->addComponent<Other>();
         w.replaceScene(std::move(build));
       }},
  };
  for (const Step& s : steps) {
    s.run(w);
    expectLists(w, s.what);
  }
  EXPECT_EQ(w.componentsOf<Sound>().size(), 1u);  // F's alone: the old scene is gone
}

}  // namespace
