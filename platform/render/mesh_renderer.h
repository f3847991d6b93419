// What a 3-D object looks like: a primitive shape, its size and its surface colour. The window
// backend draws these; headless runs only keep them.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

class MeshRenderer : public Component {
 public:
  enum class Shape { Box, Ramp, Cylinder, Sphere, Plane };
  Shape shape = Shape::Box;
  glm::vec3 size{1.0f};  // metres, before the object's scale
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
};

}  // namespace platform
