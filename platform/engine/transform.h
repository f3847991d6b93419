// SPDX-License-Identifier: MIT
// Position, rotation and scale of a scene object, local to its parent; world pose derived.
//
// The world matrix and rotation are cached. Every write goes through a setter, which counts up
// a local version; a cache is rebuilt when read after its local version moved or the parent's
// cache was rebuilt since (each rebuild counts up a version the children compare). A static
// hierarchy thus costs a few comparisons per read instead of a matrix product per level.
//
// A watcher that mirrors world poses (the physics world) marks the transforms it mirrors; a
// write to one of them, or to an ancestor of one, or a change of parent, is then reported to
// the world once until the watcher takes the report (World::takeMovedPoses), so the watcher
// looks only at what may have moved instead of at every pose every step.
//
// Rotations are unit quaternions; euler angles (degrees, applied Y then X then Z like a camera
// rig: yaw, pitch, roll) are offered where scene files and gameplay think in angles.
#pragma once

#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  // Writing the value already held (bit for bit) changes nothing and reports nothing.
  void setLocalPosition(const glm::vec3& p) {
    if (same(p, localPosition_)) return;
    localPosition_ = p;
    changed();
  }
  void setLocalRotation(const glm::quat& q) {
    if (same(q, localRotation_)) return;
    localRotation_ = q;
    changed();
  }
  void setLocalScale(const glm::vec3& s) {
    if (same(s, localScale_)) return;
    localScale_ = s;
    changed();
  }

  glm::vec3 position() const;
  void setPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void setRotation(const glm::quat& world);
  glm::vec3 eulerAngles() const;  // world, degrees
  void setEulerAngles(const glm::vec3& degrees);
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(const glm::vec3& degrees);

  // Turns about an axis given in this object's own frame (local = true) or the world's.
  void rotate(const glm::vec3& axis, float degrees, bool local = true);
  // The same by a unit quaternion, for a caller that turns by the same amount every frame.
  void rotate(const glm::quat& turn, bool local = true);
  // Turns so that the forward axis (+Z) points at the target, keeping up as close to +Y as it can.
  void lookAt(const glm::vec3& target, const glm::vec3& up = {0.0f, 1.0f, 0.0f});

  glm::vec3 transformPoint(const glm::vec3& local) const;
  glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 localMatrix() const;
  glm::mat4 worldMatrix() const;
  // Changes whenever the world pose may have changed (a local pose here or above was written);
  // the same number means the same world pose, so a watcher can skip comparing poses. A caller
  // that reads many poses while none is written (the physics step's sync) may name its pass
  // (non-zero, new each time): a parent already checked in that pass is not checked again.
  std::uint64_t worldVersion(std::uint64_t pass = 0) const { return cache(pass).version; }
  // World position, rotation and version from one check of the cache, for a watcher that wants
  // all three (pass as for worldVersion); the same values position() and rotation() give.
  struct WorldPose {
    glm::vec3 position;
    glm::quat rotation;
    std::uint64_t version;
  };
  WorldPose worldPose(std::uint64_t pass = 0) const;

  SceneObject& object() const { return owner_; }

  // For the one watcher of world poses (see the top of this file): marks this transform with
  // the watcher's own slot number (>= 0; marking again only changes the number), or unmarks it.
  void watch(int slot);
  void unwatch();
  int watchSlot() const { return watchSlot_; }
  // This transform or one below it is watched: a watcher told of a move looks down from here.
  bool watchedBelow() const { return watchedBelow_ > 0; }

 private:
  friend class SceneObject;
  friend class World;  // a scene's new roots lose their parent; a take clears `reported_`
  struct Cache {
    glm::mat4 world{1.0f};
    glm::mat4 inverse{1.0f};  // of `world`, made when first asked for after a rebuild
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The local version and the parent it was built from.
    std::uint64_t localVersion = 0;
    const Transform* parent = nullptr;
    std::uint64_t parentVersion = 0;
    std::uint64_t version = 0;
    std::uint64_t checkedIn = 0;  // the last named pass that checked it
    bool valid = false;
    bool inverseValid = false;
  };
  const Transform* parentTransform() const;
  // Inline, with the check below: the physics step reads every moving body's pose through it
  // every step, and a call per body and per ancestor was most of that cost.
  const Cache& cache(std::uint64_t pass = 0) const {
    if (pass != 0 && cache_.checkedIn == pass) return cache_;
    return refresh(pass);
  }
  // A valid cache's parent is the object's parent now: every change of parent forgets the cache.
  const Cache& refresh(std::uint64_t pass) const {
    Cache& c = cache_;
    c.checkedIn = pass;
    if (!c.valid) return rebuild(pass);
    const Cache* up = c.parent ? &c.parent->cache(pass) : nullptr;
    if ((!up || c.parentVersion == up->version) && c.localVersion == localVersion_) return c;
    return rebuild(c.parent, up);
  }
  // Bit for bit: cheaper than comparing floats, and a NaN equals itself, so writing it again is
  // not a change (a -0 written over 0 merely counts as one).
  template <class T>
  static bool same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
  [[gnu::noinline]] const Cache& rebuild(std::uint64_t pass) const;
  [[gnu::noinline]] const Cache& rebuild(const Transform* parent, const Cache* up) const;
  // The object moved to another parent (its world pose may have changed with it).
  void forgetCache() {
    cache_.valid = false;
    changed();
  }
  void changed() {
    ++localVersion_;
    if (watchedBelow_ > 0 && !reported_) report();
  }
  void report();
  // Adds n watched transforms to this one's count and every ancestor's.
  void countWatched(std::int64_t n);

  SceneObject& owner_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  std::uint64_t localVersion_ = 1;  // the cache starts at 0, so it builds on first read
  std::uint32_t watchedBelow_ = 0;  // watched transforms here and below
  int watchSlot_ = -1;
  bool reported_ = false;  // listed with the world since the watcher last took the list
  mutable Cache cache_;
};

glm::quat eulerToQuat(const glm::vec3& degrees);
glm::vec3 quatToEuler(const glm::quat& q);

inline glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t) {
  t = glm::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); }

}  // namespace platform
