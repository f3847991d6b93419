// Position, rotation and scale of a scene object, local to its parent; world pose derived.
//
// The world matrix and rotation are cached. The local fields stay plain members that anyone may
// write, so a cache checks itself when read: it is rebuilt when the local pose it was built from
// differs from the fields, or when the parent's cache was rebuilt since (each rebuild counts up
// a version the children compare). A static hierarchy thus costs a few comparisons per read
// instead of a matrix product per level.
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

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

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
  // that reads many poses while none is written (the physics step's watch) may name its pass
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

 private:
  friend class SceneObject;
  friend class World;  // a scene's new roots lose their parent
  struct Cache {
    glm::mat4 world{1.0f};
    glm::mat4 inverse{1.0f};  // of `world`, made when first asked for after a rebuild
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The local pose and the parent it was built from.
    glm::vec3 position{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    const Transform* parent = nullptr;
    std::uint64_t parentVersion = 0;
    std::uint64_t version = 0;
    std::uint64_t checkedIn = 0;  // the last named pass that checked it
    bool valid = false;
    bool inverseValid = false;
  };
  const Transform* parentTransform() const;
  // Inline, with the check below: for a static body it is the whole of the physics watch's work,
  // every body, every step, and a call per body and per ancestor was most of that cost.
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
    if ((!up || c.parentVersion == up->version) && same(c.position, localPosition) &&
        same(c.localRotation, localRotation) && same(c.scale, localScale))
      return c;
    return rebuild(c.parent, up);
  }
  // Bit for bit: cheaper than comparing floats, and a NaN equals itself, so it is not rebuilt on
  // every read (a -0 written over 0 merely rebuilds once).
  template <class T>
  static bool same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  }
  [[gnu::noinline]] const Cache& rebuild(std::uint64_t pass) const;
  [[gnu::noinline]] const Cache& rebuild(const Transform* parent, const Cache* up) const;
  void forgetCache() { cache_.valid = false; }  // the object moved to another parent
  SceneObject& owner_;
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
