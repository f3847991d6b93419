// Components and the lifecycle the world drives them through.
//
// Lifecycle (World calls these; nothing else should):
//   onWake     once, the first time the object is active in hierarchy (even while disabled)
//   onEnable   each time it becomes enabled and active in hierarchy, after wake
//   onStart    once, before its first frame update, only while enabled and active
//   onFixedStep / onUpdate / onLateUpdate   while enabled and active (and started)
//   onDisable  when it stops being enabled and active in hierarchy
//   onDestroy  once, when its object is destroyed (only if it was ever woken)
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class SceneObject;
class Transform;
class World;
struct ClassInfo;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled, active in hierarchy, and its enable has run.
  bool isActiveAndEnabled() const { return live_; }

  // The registered class (scene files, scenarios); nullptr for unregistered test classes.
  const ClassInfo* classInfo() const { return info_; }
  const std::string& className() const;

  // Contact events from the physics service: the other object is valid for the call only.
  virtual void onZoneEntered(SceneObject& /*other*/) {}
  virtual void onContactBegan(SceneObject& /*other*/) {}

 protected:
  virtual void onWake() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onFixedStep() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

 private:
  friend class World;
  friend class SceneObject;
  void refreshLive();  // calls onEnable/onDisable to match enabled && active in hierarchy

  SceneObject* object_ = nullptr;
  const ClassInfo* info_ = nullptr;
  std::size_t listIndex_ = 0;  // position in the world's update list
  bool listed_ = false;
  bool enabled_ = true;
  bool woken_ = false;
  bool started_ = false;
  bool live_ = false;
  bool dying_ = false;
};

}  // namespace platform
