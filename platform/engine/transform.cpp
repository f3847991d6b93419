// SPDX-License-Identifier: MIT
// World pose from the parents' cached poses.
#include "platform/engine/transform.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace platform {

// Converts between local and world poses, caching each world matrix and rotation along with the
// versions it was built from. Rebuilding takes the parent's cached pose first, so a world pose is
// composed from the root down. World setters work the other way: they remove the parent's pose and
// hand the result to the local setters. Watch counts are kept on every ancestor of a watched
// transform. Euler angles are in degrees and are turned into quaternions before use.
glm::quat eulerToQuat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  // Yaw about Y, then pitch about X, then roll about Z: q = Ry * Rx * Rz.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Reads the angles back from the rotation matrix, with pitch between -90 and 90 before negative
// angles are wrapped. Many angle triples describe one rotation, so the result may differ from the
// angles that were set.
glm::vec3 quatToEuler(const glm::quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m = Ry * Rx * Rz; element [col][row].
  const float sx = glm::clamp(-m[2][1], -1.0f, 1.0f);
  // The clamp above matters here: rounding can push the sine slightly past 1, for which asin gives
  // NaN.
  float x = std::asin(sx), y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Close to straight up or down, yaw and roll turn about the same axis, so only their
    // combination can be recovered. Yaw takes it all: pitch 90, yaw 30, roll 10 comes back as 90,
    // 20, 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  // Wraps negatives, so -30 becomes 330.
  for (int i = 0; i < 3; ++i)
    if (deg[i] < 0.0f) deg[i] += 360.0f;
  return deg;
}

const Transform* Transform::parentTransform() const {
  SceneObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::localMatrix() const {
  // Translate * rotate * scale, written out: the rotation's columns scaled, the position last.
  glm::mat4 m = glm::mat4_cast(localRotation_);
  m[0] *= localScale_.x;
  m[1] *= localScale_.y;
  m[2] *= localScale_.z;
  m[3] = glm::vec4(localPosition_, 1.0f);
  return m;
}

const Transform::Cache& Transform::rebuild(std::uint64_t pass) const {
  const Transform* p = parentTransform();
  return rebuild(p, p ? &p->cache(pass) : nullptr);
}

const Transform::Cache& Transform::rebuild(const Transform* p, const Cache* up) const {
  Cache& c = cache_;
  c.world = up ? up->world * localMatrix() : localMatrix();
  // Composed separately from the matrix, whose columns also carry scale and so are not a plain
  // rotation.
  c.rotation = up ? up->rotation * localRotation_ : localRotation_;
  c.localVersion = localVersion_;
  c.parent = p;
  c.parentVersion = up ? up->version : 0;
  // Children record this number as parentVersion; after a rebuild from 4 to 5, a child still
  // holding 4 no longer matches.
  ++c.version;
  c.valid = true;
  // The inverse belongs to the old matrix; inverseTransformPoint computes a new one on demand.
  c.inverseValid = false;
  return c;
}

void Transform::watch(int slot) {
  // A negative slot means unwatched, so moving to another slot does not count twice.
  if (watchSlot_ < 0) countWatched(1);
  watchSlot_ = slot;
}

void Transform::unwatch() {
  if (watchSlot_ < 0) return;
  watchSlot_ = -1;
  countWatched(-1);
}

// Adds n to this transform as well as to each ancestor. The sum is made in signed 64 bits, so -1
// takes a count of 1 to 0.
void Transform::countWatched(std::int64_t n) {
  for (Transform* t = this; t;) {
    t->watchedBelow_ = static_cast<std::uint32_t>(t->watchedBelow_ + n);
    SceneObject* up = t->owner_.parent();
    t = up ? &up->transform() : nullptr;
  }
}

void Transform::report() {
  reported_ = true;
  owner_.world().poseMoved(owner_);
}

glm::mat4 Transform::worldMatrix() const { return cache().world; }

Transform::WorldPose Transform::worldPose(std::uint64_t pass) const {
  // A root's cache holds its local pose unchanged, so this matches position() and rotation().
  const Cache& c = cache(pass);
  return {glm::vec3(c.world[3]), c.rotation, c.version};
}

glm::vec3 Transform::position() const {
  return parentTransform() ? glm::vec3(cache().world[3]) : localPosition_;
}

void Transform::setPosition(const glm::vec3& world) {
  const Transform* p = parentTransform();
  setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
  return parentTransform() ? cache().rotation : localRotation_;
}

void Transform::setRotation(const glm::quat& world) {
  const Transform* p = parentTransform();
  // With the parent at yaw 90, a world yaw of 120 is stored as local yaw 30. Normalising stops
  // rounding errors from building up over repeated turns.
  setLocalRotation(glm::normalize(p ? glm::inverse(p->rotation()) * world : world));
}

glm::vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(eulerToQuat(d)); }
glm::vec3 Transform::localEulerAngles() const { return quatToEuler(localRotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { setLocalRotation(eulerToQuat(d)); }

void Transform::rotate(const glm::vec3& axis, float degrees, bool local) {
  const float squared = glm::dot(axis, axis);
  // A zero axis has no direction and normalising it would divide by zero, so the call does
  // nothing.
  if (squared == 0.0f) return;
  // A unit axis (the usual one) normalises to itself bit for bit; skip the square root.
  const glm::vec3 unit = squared == 1.0f ? axis : glm::normalize(axis);
  rotate(glm::angleAxis(glm::radians(degrees), unit), local);
}

void Transform::rotate(const glm::quat& turn, bool local) {
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (local)
    setLocalRotation(glm::normalize(localRotation_ * turn));
  else
    setRotation(turn * rotation());
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& upHint) {
  glm::vec3 dir = target - position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  glm::vec3 up = upHint;
  // A hint nearly parallel to the direction would make the cross product below almost zero.
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
  const glm::vec3 right = glm::normalize(glm::cross(up, dir));
  const glm::vec3 newUp = glm::cross(dir, right);
  // The columns are the images of X, Y and Z, so local +Z faces the target: direction (0,0,1) with
  // up (0,1,0) gives the identity.
  setRotation(glm::quat_cast(glm::mat3(right, newUp, dir)));
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
  return glm::vec3(cache().world * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
  const Cache& c = cache();
  // Inverted once per rebuild, however many points are converted.
  if (!c.inverseValid) {
    cache_.inverse = glm::inverse(c.world);
    cache_.inverseValid = true;
  }
  return glm::vec3(cache_.inverse * glm::vec4(world, 1.0f));
}

}  // namespace platform
