// SPDX-License-Identifier: MIT
// The running scene: its objects, the frame loop, time, timed sequences, delayed calls and
// scene loads by build index.
//
// Frame order: systems' frame start (input) -> starts -> components' input hooks -> fixed steps
// (behaviours, then systems: physics and its contact events) -> starts -> frame updates -> due
// sequences and delayed calls -> late updates -> deferred destroys -> systems' frame end
// (render) -> a pending scene load.
//
// While the world walks (a hook list, an activation change through a subtree, a teardown) the
// hierarchy must hold still: reparenting, replacing the scene or running a frame from inside a
// walk is a programming error that debug and sanitize builds stop on with a message. Destroys
// are deferred to the end of the frame, and components added or switched on or off during a
// walk are safe (a walk sees what is live when it gets there, in start order).
#pragma once

#include <array>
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
  // A new scene is in and woken, before its first frame: work its objects will want at once
  // (collision shapes) is done here, as part of the load, instead of inside the first frame.
  virtual void sceneLoaded(World&) {}
  // True for a system that plays the world's sound (a mixer): while one is attached the world
  // is heard (World::heard).
  virtual bool playsSound() const { return false; }
  // True for a system that draws the world's frames (the render system): while one is
  // attached the world is drawn (World::drawn).
  virtual bool drawsFrames() const { return false; }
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
  // Marks a walk: while one is open, unsafe changes to the hierarchy are refused.
  class WalkScope {
   public:
    explicit WalkScope(World& w) : world_(w) { ++world_.walking_; }
    ~WalkScope() { --world_.walking_; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    World& world_;
  };

  explicit World(Services services = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Services& services() { return services_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }

  // The world's object ids; ids and handles of one world mean nothing to another.
  ObjectTable& objects() const { return *objects_.table; }
  // The object behind a live id of this world, or nullptr once it is destroyed.
  SceneObject* resolve(ObjectId id) const {
    return static_cast<SceneObject*>(objects_.table->resolve(id));
  }

  // Per-world state of platform parts the engine does not know (the current sky, the shown
  // driving buttons, the car's input hook): one T per world, made on first use, kept until
  // the world goes (after its objects). T is default constructible.
  template <class T>
  T& context();

  // Something draws this world's frames (a render system is attached). While nothing does,
  // components skip work that only matters on screen (placing wheels for drawing), so a
  // headless run never pays it; nothing that decides how the game plays may ask.
  bool drawn() const { return drawers_ > 0; }
  // Something plays this world's sound (a system that plays sound is attached). While nothing
  // does, components skip shaping sound nobody hears (a car's engine voices), so a headless run
  // never pays it.
  bool heard() const { return listeners_ > 0; }

  // Aborts with a message (debug and sanitize builds) when called while the world walks.
  void checkNotWalking(const char* what) const;
  // The same inside a frame at all (a scene swap, a nested frame).
  void checkOutsideFrame(const char* what) const;

  // Objects whose transform was written or given another parent since the last take while a
  // transform at or below them was watched (Transform::watch), each listed once: a watched pose
  // that moved is at or below one of them, not necessarily listed itself. Handed over in `out`
  // (its old contents dropped), after which each may be listed again. Ids, since a listed
  // object may be destroyed before the watcher looks.
  void takeMovedPoses(std::vector<ObjectId>& out);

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

  // Every component of the scene that is a T (its class or a subclass, or one that also derives
  // from T), in start order, as forEachComponent would find them: kept as components join and
  // leave, so a system that wants one kind (a mixer its sound sources, a draw list its meshes)
  // does not walk the whole scene each frame. The first call for a T lists the scene once. The
  // list is valid until the hierarchy next changes; do not keep it across a frame.
  template <class T>
  const std::vector<T*>& componentsOf();

  // ---- scenes
  using SceneProvider = std::function<bool(int buildIndex, SceneBuild& out, std::string& error)>;
  void setSceneProvider(SceneProvider provider) { provider_ = std::move(provider); }
  // Takes effect at the end of the frame; several requests in one frame make one load.
  void requestLoad(int buildIndex);
  bool loadPending() const { return pendingLoad_ >= 0; }
  int activeSceneIndex() const { return sceneIndex_; }
  const std::string& activeSceneName() const { return sceneName_; }
  // Replaces the current scene now (never during a frame: use requestLoad): tears down every object
  // not kept for the run, attaches the build, runs every wake and enable before any start.
  void replaceScene(SceneBuild build);
  // Loads by build index at once through the provider; false (scene unchanged) on error.
  bool loadNow(int buildIndex, std::string* error = nullptr);
  // Counts completed loads, so tests can tell a reload from no load.
  std::uint64_t loadCount() const { return loadCount_; }
  // Called with the message when a requested load fails; the current scene keeps running.
  std::function<void(const std::string&)> onLoadError;

  // ---- frame
  void addSystem(WorldSystem* system) {
    systems_.push_back(system);
    if (system->playsSound()) ++listeners_;
    if (system->drawsFrames()) ++drawers_;
  }
  void removeSystem(WorldSystem* system) {
    if (!std::erase(systems_, system)) return;
    if (system->playsSound()) --listeners_;
    if (system->drawsFrames()) --drawers_;
  }
  void frame(double dt);
  // At most this many fixed steps per frame, so a long frame cannot spiral.
  int maxFixedStepsPerFrame = 5;
  // How many components the next walk of that hook visits (those switched off since they
  // joined are still counted until the frame ends), for tests and benchmarks.
  std::size_t hookListSize(FrameHook hook) const {
    return hooks_[static_cast<std::size_t>(hook)].size();
  }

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
  friend class Transform;
  friend struct Wait;

  void poseMoved(SceneObject& o) { movedPoses_.push_back(o.id()); }
  // One per-type list of componentsOf.
  struct TypedList {
    virtual ~TypedList() = default;
    virtual void add(Component& c) = 0;
    virtual void clear() = 0;
  };
  template <class T>
  struct TypedListOf : TypedList {
    std::vector<T*> items;
    void add(Component& c) override {
      if (T* t = dynamic_cast<T*>(&c)) items.push_back(t);
    }
    void clear() override { items.clear(); }
  };
  // Lists again what a teardown made stale (a component gone from the scene).
  void refreshTyped();
  void listComponent(Component& c);
  void joinHookLists(Component& c);   // c is live and started
  void leaveHookLists(Component& c);  // c is being torn down
  template <FrameHook H>
  void walk();
  void dropStaleHooks();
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

  // First, so it goes last: everything below may hold handles.
  struct OwnedTable {
    ObjectTable* table = ObjectTable::create();
    OwnedTable() = default;
    OwnedTable(const OwnedTable&) = delete;
    OwnedTable& operator=(const OwnedTable&) = delete;
    ~OwnedTable() { table->release(); }
  } objects_;
  struct Context {
    const void* key = nullptr;
    std::unique_ptr<void, void (*)(void*)> value{nullptr, nullptr};
  };
  std::vector<Context> contexts_;  // before the objects, so it outlives their teardown
  Services services_;
  Time time_;
  double fixedAccumulator_ = 0.0;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Component*> components_;                                     // start order
  std::vector<std::pair<const void*, std::unique_ptr<TypedList>>> typed_;  // by type key
  bool typedStale_ = false;  // a listed component left the scene since the lists were made
  // Per frame hook, the live and started components whose class overrides it, in start order.
  // Switched off ones stay until the frame's end (the walk skips them), so a list never shrinks
  // under a walk; one switched on during a walk goes where its start order puts it.
  std::array<std::vector<Component*>, static_cast<std::size_t>(FrameHook::Count)> hooks_;
  int walkedHook_ = -1;        // the hook list being walked, if any
  std::size_t walkIndex_ = 0;  // and where that walk is
  bool hooksStale_ = false;    // some list holds a component that is no longer live
  std::uint64_t nextOrder_ = 1;
  int walking_ = 0;
  bool inFrame_ = false;
  int listeners_ = 0;  // attached systems that play sound
  int drawers_ = 0;    // attached systems that draw frames
  bool componentsDirty_ = false;
  bool startsPending_ = false;  // some live component has not started yet
  std::vector<ObjectId> pendingDestroy_;
  std::vector<ObjectId> movedPoses_;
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

namespace detail {
template <class T>
inline char worldContextKey = 0;  // its address tells the contexts apart
}  // namespace detail

namespace detail {
template <class T>
inline char worldTypedKey = 0;
}  // namespace detail

template <class T>
const std::vector<T*>& World::componentsOf() {
  refreshTyped();
  const void* key = &detail::worldTypedKey<T>;
  for (auto& [k, list] : typed_)
    if (k == key) return static_cast<TypedListOf<T>*>(list.get())->items;
  auto list = std::make_unique<TypedListOf<T>>();
  for (Component* c : components_)
    if (c) list->add(*c);
  auto& items = list->items;
  typed_.emplace_back(key, std::move(list));
  return items;
}

template <class T>
T& World::context() {
  const void* key = &detail::worldContextKey<T>;
  for (Context& c : contexts_)
    if (c.key == key) return *static_cast<T*>(c.value.get());
  Context& c = contexts_.emplace_back();
  c.key = key;
  c.value = {new T(), [](void* p) { delete static_cast<T*>(p); }};
  return *static_cast<T*>(c.value.get());
}

}  // namespace platform
