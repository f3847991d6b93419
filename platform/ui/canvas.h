// The root of a UI tree: a reference screen that the window scales to its real size.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

class Canvas : public Component {
 public:
  glm::vec2 referenceSize{1280.0f, 720.0f};
  std::int32_t sortOrder = 0;  // higher draws on top
};

}  // namespace platform
