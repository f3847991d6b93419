// SPDX-License-Identifier: MIT
// A scene object: name, tag, own active flag, parent, ordered children, transform, components.
//
// Active in hierarchy = its own flag and every ancestor's. Activation takes effect at once
// (enable/disable run inside setActive); destruction is deferred to the end of the frame so
// that a walk over the scene never sees a half-removed subtree.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object_id.h"
#include "platform/engine/transform.h"

namespace platform {

class World;

class SceneObject {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  SceneObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t index) const;  // nullptr when out of range
  SceneObject* findChild(std::string_view name) const;
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  // Appends a child (loaders build detached trees this way; an attached parent attaches it).
  void addChild(std::unique_ptr<SceneObject> child);
  // Moves this object under another parent (nullptr: a root), keeping its world pose.
  void setParent(SceneObject* parent, bool keepWorldPose = true);
  // Object names from the root joined by '/'.
  std::string path() const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->hooks_ = frameHooksOf<T>();
    return static_cast<T&>(addComponent(std::move(c)));
  }
  // A component of any class; its frame hooks are its registered class's when that is its exact
  // class, else all of them.
  Component& addComponent(std::unique_ptr<Component> component);
  // The first component that is a T, or nullptr. The answer is kept (components go only with
  // their object, and an added one clears what was kept), so asking every frame is cheap.
  template <class T>
  T* getComponent() const {
    const void* key = &componentKey<T>;
    for (const Lookup& l : lookups_)
      if (l.key == key) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (const auto& c : components_)
      if ((found = dynamic_cast<T*>(c.get()))) break;
    lookups_.push_back({key, found});
    return found;
  }
  // Depth first through this object and its descendants, active or not.
  template <class T>
  T* getComponentInChildren() const {
    if (auto* t = getComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  World& world() const { return world_; }
  ObjectId id() const { return id_; }
  ObjectTable& objectTable() const { return ids_; }
  bool destroyPending() const { return destroyPending_; }
  // Part of the running scene (not an object still being built by a loader).
  bool attached() const { return attached_; }

 private:
  friend class World;
  // Brings the subtree's activity in line with its parent's, as one walk of the world.
  void setActiveInHierarchy(bool parentActive);
  void recomputeActive(bool parentActive);
  void attachTree();

  World& world_;
  ObjectTable& ids_;  // the world's
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until attached to the running scene
  bool attached_ = false;
  bool destroyPending_ = false;
  bool keepForRun_ = false;
  int sequenceCount_ = 0;  // sequences owned by its behaviours, so deactivation can skip a scan
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  template <class T>
  static inline char componentKey = 0;  // its address names T in lookups_
  struct Lookup {
    const void* key;
    void* found;  // a T*, or nullptr
  };
  mutable std::vector<Lookup> lookups_;
  Transform transform_{*this};
};

template <class T>
Handle<T>::Handle(T* target) : ptr_(target) {
  if (!target) return;
  const SceneObject* owner;
  if constexpr (std::is_same_v<T, SceneObject>)
    owner = target;
  else
    owner = &target->object();
  id_ = owner->id();
  table_ = &owner->objectTable();
  table_->retain();
}

}  // namespace platform
