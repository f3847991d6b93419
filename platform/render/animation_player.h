// SPDX-License-Identifier: MIT
// A keyframed animation of its object's local position and rotation that plays while the
// component is enabled (and its object active), in scaled game time.
//
// Keys: `times` in seconds, rising; `positions` three numbers per key; `rotations` three euler
// angles (degrees) per key. A list left empty leaves that part of the pose alone. Past the last
// key it holds the last pose, or starts over when `loop` is set. Disabling pauses it where it is.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/engine/component.h"

namespace platform {

class AnimationPlayer : public Component {
 public:
  std::vector<float> times;
  std::vector<float> positions;
  std::vector<float> rotations;
  bool loop = false;
  float speed = 1.0f;

  float playhead() const { return playhead_; }
  void rewind() { playhead_ = 0.0f; }
  // Puts the object in the pose of time t (seconds).
  void sample(float t);

 protected:
  void onUpdate() override;

 private:
  float playhead_ = 0.0f;
  // The rotation keys as quaternions, made again only when `rotations` is changed.
  std::vector<float> turnedFrom_;
  std::vector<glm::quat> turns_;
};

}  // namespace platform
