// SPDX-License-Identifier: MIT
// Where a pointer lands on the user interface: the topmost widget under a point, and the button
// that takes the press there.
#pragma once

#include <glm/glm.hpp>

namespace platform {

class World;
class Widget;
class Button;
class Canvas;

// Something other than a button that follows a pointer from press to lift (a steering wheel).
// Points are in the layout units of the canvas the target is on.
class PointerTarget {
 public:
  virtual ~PointerTarget() = default;
  virtual void pointerPressed(glm::vec2 at) = 0;
  virtual void pointerDragged(glm::vec2 at) = 0;
  virtual void pointerLifted() = 0;
};

// The topmost pointer-stopping widget at `point` (layout units, which every canvas of the
// reference size shares) across the enabled canvases: a higher sort order is on top, then later
// canvases, then later objects in the depth-first order (children over their parent, later
// siblings over earlier ones).
Widget* widgetAt(World& world, glm::vec2 point);
// The same for a window pixel (y down), mapped into each canvas's own layout.
Widget* widgetAtPixel(World& world, glm::vec2 pixel);
// The button that the widget at `point` belongs to (itself or its nearest ancestor with a
// button); nullptr when nothing there is pressable.
Button* buttonAt(World& world, glm::vec2 point);
Button* buttonAtPixel(World& world, glm::vec2 pixel);

// The centre of a widget's rectangle, where a scripted tap aims.
glm::vec2 widgetCentre(const Widget& widget);
// The canvas a widget is laid out on; nullptr for a widget outside any canvas.
Canvas* canvasOf(const Widget& widget);

}  // namespace platform
