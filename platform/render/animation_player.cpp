// SPDX-License-Identifier: MIT
// Keyframe sampling: linear between positions, spherical between rotations.
#include "platform/render/animation_player.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace platform {

namespace {
glm::vec3 key(const std::vector<float>& v, std::size_t i) {
  return {v[3 * i], v[3 * i + 1], v[3 * i + 2]};
}
}  // namespace

void AnimationPlayer::sample(float t) {
  const std::size_t n = times.size();
  if (n == 0) return;
  std::size_t hi = 0;
  while (hi < n && times[hi] < t) ++hi;
  // With keys at 0, 1 and 3 s, t = 2 gives hi = 2, a = 1, b = 2 and f = 0.5. Before the first key
  // or past the last, a and b are the same key, so the zero span gives f = 0.
  const std::size_t a = hi == 0 ? 0 : std::min(hi, n) - 1;
  const std::size_t b = std::min(hi, n - 1);
  const float span = times[b] - times[a];
  const float f = span > 0.0f ? std::clamp((t - times[a]) / span, 0.0f, 1.0f) : 0.0f;
  Transform& tr = transform();
  // A list too short for n keys is skipped whole, which keeps key() in range.
  if (positions.size() >= 3 * n)
    tr.setLocalPosition(glm::mix(key(positions, a), key(positions, b), f));
  if (rotations.size() >= 3 * n) {
    // Compared by value, since the public list can be edited in place.
    if (turnedFrom_ != rotations) {
      turnedFrom_ = rotations;
      turns_.clear();
      for (std::size_t i = 0; 3 * i + 2 < rotations.size(); ++i)
        turns_.push_back(eulerToQuat(key(rotations, i)));
    }
    tr.setLocalRotation(glm::normalize(glm::slerp(turns_[a], turns_[b], f)));
  }
}

void AnimationPlayer::onUpdate() {
  if (times.empty()) return;
  playhead_ += static_cast<float>(world().time().deltaTime) * speed;
  const float end = times.back();
  // The remainder keeps the overshoot: with an end of 3, 3.5 becomes 0.5. A zero end would make
  // fmod give NaN.
  if (loop && end > 0.0f && playhead_ > end) playhead_ = std::fmod(playhead_, end);
  // Without `loop` the playhead itself runs on past the end.
  sample(std::min(playhead_, end));
}

}  // namespace platform
