// Where a pointer lands on the user interface: the topmost widget under a point of the
// reference screen, and the button that takes the press there.
#pragma once

#include <glm/glm.hpp>

namespace platform {

class World;
class Widget;
class Button;

// The topmost pointer-stopping widget at `point` (reference pixels) across the enabled
// canvases: a higher sort order is on top, then later canvases, then later objects in the
// depth-first order (children over their parent, later siblings over earlier ones).
Widget* widgetAt(World& world, glm::vec2 point);
// The button that the widget at `point` belongs to (itself or its nearest ancestor with a
// button); nullptr when nothing there is pressable.
Button* buttonAt(World& world, glm::vec2 point);

// The centre of a widget's rectangle, where a scripted tap aims.
glm::vec2 widgetCentre(const Widget& widget);

}  // namespace platform
