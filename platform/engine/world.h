// The running scene: its objects, the frame loop, time, timed sequences, delayed calls and
// scene loads by build index.
//
// Frame order: systems' frame start (input) -> starts -> fixed steps (behaviours, then systems:
// physics and its contact events) -> starts -> frame updates -> due sequences and delayed calls
// -> late updates -> deferred destroys -> systems' frame end (render) -> a pending scene load.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/engine/sequence.h"
#include "platform/engine/services.h"
#include "platform/engine/time.h"

namespace platform {

class World;

// Services that take part in the frame (physics, input, rendering, audio).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void frameStart(World&) {}
  virtual void fixedStep(World&, double /*dt*/) {}
  virtual void frameEnd(World&) {}
  // Told before an object's components are torn down, so no event reaches it afterwards.
  virtual void objectDestroyed(World&, SceneObject&) {}
};

// What a scene provider builds: detached roots, not yet woken.
struct SceneBuild {
  std::vector<std::unique_ptr<SceneObject>> roots;
  int buildIndex = -1;
  std::string name;
};

struct SequenceEntry {
  World* world = nullptr;
  Sequence::Handle handle;
  ObjectId ownerObject;
  Component* owner = nullptr;
  std::string name;
  double due = 0.0;
  std::uint64_t waitFrame = 0;
  bool running = false;
  bool dead = false;
};

class World {
 public:
  explicit World(Services services = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Services& services() { return services_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // ---- objects
  // A new object in the running scene (under parent, or a root), active, with no components.
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  // A new object outside the scene, for loaders; attachScene() brings it in.
  std::unique_ptr<SceneObject> createDetached(std::string name);
  // Destroys the object and its subtree at the end of the frame.
  void destroy(SceneObject& object);
  // The object survives scene loads for the rest of the run (must be a root).
  void keepForRun(SceneObject& root);
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  SceneObject* findRoot(std::string_view name) const;
  // The first object active in hierarchy with that tag, depth first; nullptr when none.
  SceneObject* findWithTag(std::string_view tag) const;
  // Every component of the scene in start order (scene file order, depth first).
  template <class F>
  void forEachComponent(F&& f) const {
    for (Component* c : components_)
      if (c) f(*c);
  }

  // ---- scenes
  using SceneProvider = std::function<bool(int buildIndex, SceneBuild& out, std::string& error)>;
  void setSceneProvider(SceneProvider provider) { provider_ = std::move(provider); }
  // Takes effect at the end of the frame; several requests in one frame make one load.
  void requestLoad(int buildIndex);
  bool loadPending() const { return pendingLoad_ >= 0; }
  int activeSceneIndex() const { return sceneIndex_; }
  const std::string& activeSceneName() const { return sceneName_; }
  // Replaces the current scene now (not for use during a frame): tears down every object not
  // kept for the run, attaches the build, runs every wake and enable before any start.
  void replaceScene(SceneBuild build);
  // Loads by build index at once through the provider; false (scene unchanged) on error.
  bool loadNow(int buildIndex, std::string* error = nullptr);
  // Counts completed loads, so tests can tell a reload from no load.
  std::uint64_t loadCount() const { return loadCount_; }
  // Called with the message when a requested load fails; the current scene keeps running.
  std::function<void(const std::string&)> onLoadError;

  // ---- frame
  void addSystem(WorldSystem* system) { systems_.push_back(system); }
  void removeSystem(WorldSystem* system) { std::erase(systems_, system); }
  void frame(double dt);
  // At most this many fixed steps per frame, so a long frame cannot spiral.
  int maxFixedStepsPerFrame = 5;

  // ---- sequences and delayed calls (behaviours use the wrappers in Behaviour)
  void startSequence(Component& owner, Sequence sequence, std::string name);
  void stopSequences(const Component& owner, std::string_view name);  // "" stops all of them
  std::size_t pendingSequences() const;
  void callLater(Component& owner, std::function<void()> call, double seconds, std::string name);
  void cancelCalls(const Component& owner, std::string_view name);  // "" cancels all of them
  bool isCallPending(const Component& owner, std::string_view name) const;

 private:
  friend class SceneObject;
  friend class Component;
  friend struct Wait;

  void listComponent(Component& c);
  void onActivated(SceneObject& o);  // object became active in hierarchy
  void onDeactivated(SceneObject& o);
  void tearDown(SceneObject& o);
  void tearDownMarked(SceneObject& o);
  static void markDying(SceneObject& o);
  void runStarts();
  void runSequences();
  void runCalls();
  void runDestroys();
  void compactLists();
  void runEntry(SequenceEntry& e);
  void killEntry(SequenceEntry& e);
  void stopSequencesOf(const SceneObject& o);

  Services services_;
  Time time_;
  double fixedAccumulator_ = 0.0;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Component*> components_;
  bool componentsDirty_ = false;
  bool startsPending_ = false;  // some live component has not started yet
  std::vector<ObjectId> pendingDestroy_;
  std::vector<std::unique_ptr<SequenceEntry>> sequences_;
  struct DelayedCall {
    ObjectId ownerObject;
    const Component* owner = nullptr;
    std::function<void()> call;
    std::string name;
    double due = 0.0;
    std::uint64_t setFrame = 0;
    bool dead = false;
  };
  std::vector<DelayedCall> calls_;
  std::vector<WorldSystem*> systems_;
  SceneProvider provider_;
  int pendingLoad_ = -1;
  int sceneIndex_ = -1;
  std::string sceneName_;
  std::uint64_t loadCount_ = 0;
};

}  // namespace platform
