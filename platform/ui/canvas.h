// SPDX-License-Identifier: MIT
// The root of a UI tree: a reference screen that the window scales to fit its real size.
//
// Scale to fit: one reference unit is `scale()` pixels both ways, the smaller of the two ratios,
// so nothing is stretched. The canvas then spans `layoutSize()` units, the reference size grown
// along the window's longer side, and anchors stick to the window's real edges: a button anchored
// top-right stays in the top-right corner at any size. Renderers draw a canvas over
// `layoutSize()` with text at `scale()` pixels per unit; the pointer routing maps back with
// `fromWindow`, so what is drawn and what is pressed agree.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

class Canvas : public Component {
 public:
  glm::vec2 referenceSize{1280.0f, 720.0f};
  std::int32_t sortOrder = 0;  // higher draws on top

  // Pixels per reference unit when `reference` is scaled to fit `pixels` (never stretched).
  static float fitScale(glm::vec2 pixels, glm::vec2 reference);

  // Enabled and active, and so is every canvas it is nested in (a nested canvas is a layer of
  // its parent's UI with its own sort order; switching the parent's canvas off hides it too).
  bool shown() const;
  // The drawable window in pixels (the run's input state; 1280 x 720 without one).
  glm::vec2 screenPixels() const;
  float scale() const;
  glm::vec2 layoutSize() const;
  // A window pixel (y down) in this canvas's layout units (y up).
  glm::vec2 fromWindow(glm::vec2 pixel) const;
  // A point in layout units as a window pixel (y down).
  glm::vec2 toWindow(glm::vec2 point) const;
};

}  // namespace platform
