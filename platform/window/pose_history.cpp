// SPDX-License-Identifier: MIT
// Poses are split into position, rotation and scale so that rotations blend on the sphere.
#include "platform/window/pose_history.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

PoseHistory::Pose PoseHistory::decompose(const glm::mat4& m) {
  Pose p;
  p.position = glm::vec3(m[3]);
  p.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
             glm::length(glm::vec3(m[2]))};
  glm::mat3 r(m);
  for (int i = 0; i < 3; ++i)
    if (p.scale[i] > 0.0f) r[i] /= p.scale[i];
  p.rotation = glm::normalize(glm::quat_cast(r));
  return p;
}

glm::mat4 PoseHistory::pose(ObjectId id, const glm::mat4& current, std::uint64_t steps,
                            double alpha) {
  const Pose now = decompose(current);
  Entry& e = poses_[id.index];
  e.seen = true;
  if (e.generation != id.generation) {  // a new object in a reused slot
    e = Entry{now, now, steps, id.generation, true};
    return current;
  }
  if (steps != e.step) {
    e.previous = e.latest;
    e.step = steps;
  } else if (now.position != e.latest.position || now.rotation != e.latest.rotation) {
    e.perFrame = true;
  }
  e.latest = now;
  if (e.perFrame) return current;
  if (glm::length(e.latest.position - e.previous.position) > kJump) e.previous = e.latest;
  const float t = static_cast<float>(alpha);
  const glm::vec3 pos = glm::mix(e.previous.position, e.latest.position, t);
  const glm::quat rot = glm::slerp(e.previous.rotation, e.latest.rotation, t);
  // Between two step poses the body is drawn at the fraction of the way the clock has come:
  // one step behind the simulation at most, but never jumping.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), pos) * glm::mat4_cast(rot);
  return glm::scale(m, e.latest.scale);
}

void PoseHistory::endFrame() {
  for (auto it = poses_.begin(); it != poses_.end();) {
    if (!it->second.seen) {
      it = poses_.erase(it);
    } else {
      it->second.seen = false;
      ++it;
    }
  }
}

}  // namespace platform
