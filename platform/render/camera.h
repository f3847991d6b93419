// SPDX-License-Identifier: MIT
// A camera looking down its object's +Z; the enabled camera with the highest depth is drawn.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 2000.0f;
  std::int32_t depth = 0;
  glm::vec4 clearColor{0.45f, 0.62f, 0.85f, 1.0f};
};

}  // namespace platform
