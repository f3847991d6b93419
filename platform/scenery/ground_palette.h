// SPDX-License-Identifier: MIT
// The colours a level's ground is painted in, by what it is made of, as the level's theme gives
// them: today the flat ground takes `grass`; ground that rises and falls would blend the four by
// height and slope.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

class GroundPalette : public Component {
 public:
  glm::vec4 grass{0.37f, 0.54f, 0.28f, 1.0f};
  glm::vec4 rock{0.5f, 0.48f, 0.45f, 1.0f};
  glm::vec4 sand{0.76f, 0.68f, 0.5f, 1.0f};
  glm::vec4 snow{0.93f, 0.95f, 0.97f, 1.0f};
};

}  // namespace platform
