// SPDX-License-Identifier: MIT
// Smooth motion on screen although physics moves bodies in 50 Hz steps: an object that only
// ever moves when a fixed step runs is drawn between its poses at the last two steps, as far as
// the clock has run past the last one. An object seen moving between steps (animated every
// frame) is drawn where it is, and a jump (a respawn) is not smeared across the screen.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>

#include "platform/engine/object_id.h"

namespace platform {

class PoseHistory {
 public:
  // The matrix to draw an object with this frame. `steps` is the world's fixed-step count and
  // `alpha` its fraction towards the next step.
  glm::mat4 pose(ObjectId id, const glm::mat4& current, std::uint64_t steps, double alpha);
  // Forgets objects not drawn since the previous call (call once per frame, after drawing).
  void endFrame();
  std::size_t size() const { return poses_.size(); }

  static constexpr float kJump = 5.0f;  // metres in one step: a teleport, not motion

 private:
  struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
  };
  struct Entry {
    Pose previous, latest;
    std::uint64_t step = 0;
    std::uint32_t generation = 0;
    bool seen = false;
    bool perFrame = false;  // moved in a frame without a step: not a stepped body
  };
  static Pose decompose(const glm::mat4& m);
  std::unordered_map<std::uint32_t, Entry> poses_;  // by id index
};

}  // namespace platform
