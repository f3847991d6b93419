// SPDX-License-Identifier: MIT
// Screen-space rectangles shared by every UI component.
//
// A widget sits in its parent widget's rectangle (the canvas's reference screen at the top):
// `anchor` picks a point of the parent (0,0 bottom-left, 1,1 top-right), `position` offsets
// from it in reference pixels, `pivot` is the widget's own point placed there, `size` its
// extent. `stretch` makes it fill the parent instead.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

class Widget : public Component {
 public:
  glm::vec2 anchor{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 position{0.0f};
  glm::vec2 size{100.0f, 100.0f};
  bool stretch = false;
  glm::vec4 color{1.0f};
  // Whether a pointer stops at this widget: a covering image keeps the buttons under it from
  // being pressed. Off for pure decoration that must let presses through.
  bool raycastTarget = true;

  struct Rect {
    glm::vec2 min{0.0f}, max{0.0f};
    bool contains(glm::vec2 p) const {
      return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
    }
  };
  // Rectangle in the canvas's reference pixels.
  Rect screenRect() const;
};

}  // namespace platform
