// SPDX-License-Identifier: MIT
// Press, drag and lift for each pointer, in the order the frame saw them.
#include "platform/ui/pointer_router.h"

#include "platform/engine/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"

namespace platform {

namespace {

// The pointer target a widget belongs to: a component on its object or an ancestor's, below any
// button (a button nearer the widget takes the press instead).
Component* targetOf(Widget& w) {
  for (SceneObject* o = &w.object(); o; o = o->parent()) {
    if (o->getComponent<Button>()) return nullptr;
    for (const auto& c : o->components())
      if (dynamic_cast<PointerTarget*>(c.get()) && c->isActiveAndEnabled()) return c.get();
  }
  return nullptr;
}

glm::vec2 layoutPoint(Component& target, glm::vec2 pixel) {
  const Widget* w = target.object().getComponent<Widget>();
  const Canvas* c = w ? canvasOf(*w) : nullptr;
  return c ? c->fromWindow(pixel) : pixel;
}

}  // namespace

void PointerRouter::frameStart(World& world) {
  input_.mouseOnView = false;
  for (const PointerState& p : input_.pointers) {
    if (p.pressed) press(world, p);
    if (p.down) drag(p);
    if (p.released) lift(world, p);
  }
}

void PointerRouter::press(World& world, const PointerState& p) {
  grabs_.erase(p.id);
  if (overlayPress && overlayPress(p.at)) return;
  Widget* w = widgetAtPixel(world, p.at);
  if (!w) {
    input_.mouseOnView = input_.mouseOnView || p.id == 0;
    return;
  }
  Grab g;
  if (Button* b = buttonAtPixel(world, p.at)) {
    g.button = b;
    b->pointerDown();
  } else if (Component* t = targetOf(*w)) {
    g.target = t;
    dynamic_cast<PointerTarget*>(t)->pointerPressed(layoutPoint(*t, p.at));
  } else {
    return;
  }
  grabs_[p.id] = g;
}

void PointerRouter::drag(const PointerState& p) {
  auto it = grabs_.find(p.id);
  if (it == grabs_.end()) return;
  if (Component* t = it->second.target.get())
    dynamic_cast<PointerTarget*>(t)->pointerDragged(layoutPoint(*t, p.at));
}

void PointerRouter::lift(World& world, const PointerState& p) {
  auto it = grabs_.find(p.id);
  if (it == grabs_.end()) return;
  const Grab g = it->second;
  grabs_.erase(it);
  if (Button* b = g.button.get()) b->pointerUp(buttonAtPixel(world, p.at) == b);
  if (Component* t = g.target.get()) dynamic_cast<PointerTarget*>(t)->pointerLifted();
}

}  // namespace platform
