// SPDX-License-Identifier: MIT
// Hierarchy and activation; the lifecycle calls themselves are made by World.
#include "platform/engine/scene_object.h"

#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"

namespace platform {

// Keeps the scene tree's ownership, activity and component lists consistent, and tells World when
// any of them changes. A subtree can be built detached; joining an attached parent first marks and
// lists the whole subtree, and only then works out who is active. Activity flows downward through
// recomputeActive, which calls World on each change. Those calls may re-enter this object, so
// state is written before they are made.
SceneObject::SceneObject(World& world, std::string name)
    : world_(world), ids_(world.objects()), id_(ids_.issue(this)), name_(std::move(name)) {}

SceneObject::~SceneObject() {
  // Children first, so no child outlives the id of its parent.
  children_.clear();
  // Cleared by hand: left to member destruction, the components would go only after this body,
  // when the id is already retired.
  components_.clear();
  ids_.retire(id_);
}

SceneObject* SceneObject::child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// Looks at direct children only; among equal names the first in child order wins.
SceneObject* SceneObject::findChild(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

std::string SceneObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void SceneObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  // A detached object only stores the flag; it is taken into account when the object is attached.
  if (!attached_) return;
  setActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::setActiveInHierarchy(bool parentActive) {
  World::WalkScope walk(world_);
  recomputeActive(parentActive);
}

void SceneObject::recomputeActive(bool parentActive) {
  // With an inactive parent, a child whose own flag is on still gets false here, but keeps that
  // flag for when the parent returns.
  const bool now = attached_ && parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    if (now)
      world_.onActivated(*this);
    else
      world_.onDeactivated(*this);
  }
  // A wake or enable above may have switched this object again; children follow what holds now.
  // Indexes, not iterators: those calls may also add children.
  for (std::size_t i = 0; i < children_.size(); ++i)
    children_[i]->recomputeActive(activeInHierarchy_);
}

void SceneObject::attachTree() {
  attached_ = true;
  for (auto& c : components_) world_.listComponent(*c);
  for (auto& ch : children_) ch->attachTree();
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  if (!c.info_) c.info_ = Registry::instance().find(typeid(c));
  if (c.info_ && c.info_->type == typeid(c)) c.hooks_ = c.info_->frameHooks;
  components_.push_back(std::move(component));
  // A kept answer may be nullptr for a type that this component now satisfies.
  lookups_.clear();
  if (attached_) {
    world_.listComponent(c);
    if (activeInHierarchy_) {
      c.woken_ = true;
      c.onWake();
      c.refreshLive();
    }
  }
  return c;
}

void SceneObject::addChild(std::unique_ptr<SceneObject> child) {
  SceneObject& c = *child;
  c.parent_ = this;
  // The count starts at this object, as the child's own total already holds its part: a child with
  // 2 adds 2 here and to each ancestor.
  if (c.transform_.watchedBelow_ > 0) transform_.countWatched(c.transform_.watchedBelow_);
  c.transform_.forgetCache();
  children_.push_back(std::move(child));
  if (attached_ && !c.attached_) {
    c.attachTree();
    c.setActiveInHierarchy(activeInHierarchy_);
  }
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  world_.checkNotWalking("SceneObject::setParent");
  for (SceneObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read before the parent changes, since both are derived from the current parent's pose.
  const glm::vec3 pos = transform_.position();
  const glm::quat rot = transform_.rotation();

  std::vector<std::unique_ptr<SceneObject>>& from = parent_ ? parent_->children_ : world_.roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
  if (it == from.end()) return;
  // Ownership is held here, so erasing the emptied slot does not destroy the object.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  // Whatever is watched here and below now counts under the new ancestors.
  const std::uint32_t watched = transform_.watchedBelow_;
  // Taken off while parent_ is still the old parent, whose ancestors carry the count.
  if (watched > 0 && parent_) parent_->transform_.countWatched(-std::int64_t{watched});
  parent_ = newParent;
  if (watched > 0 && parent_) parent_->transform_.countWatched(watched);
  transform_.forgetCache();
  (newParent ? newParent->children_ : world_.roots_).push_back(std::move(self));
  // Only position and rotation are restored; local scale stays, so a differently scaled parent
  // changes the world size.
  if (keepWorldPose) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
  }
  if (attached_) setActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

}  // namespace platform
