// SPDX-License-Identifier: MIT
// Buttons: calling the operations their events name, and finding them under a pointer.
#include "platform/ui/button.h"

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_layers.h"
#include "platform/ui/panel_card.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"

namespace platform {

namespace {

// Resolves the operations that buttons name and finds what lies under a pointer. A binding is
// checked by problem(), which looks up the class and operation in the Registry and asks receiver()
// for a component; invoke() makes the call only when problem() has nothing to report. Button
// tracks a held press in `pressed_`, shared by pointerDown(), pointerUp() and onDisable(). Hit
// tests go through the canvases from the topmost down, then climb from the widget found to the
// nearest Button.
Component* componentOf(SceneObject& o, const ClassInfo& cls) {
  for (const auto& c : o.components())
    if (cls.isA(*c)) return c.get();
  return nullptr;
}

}  // namespace

// A live target must carry the class itself, and its component is taken even when disabled. Only a
// binding that never had a target searches the world, where the component has to be active and
// enabled.
Component* ButtonBinding::receiver(World& world) const {
  const ClassInfo* cls = Registry::instance().find(className);
  if (!cls) return nullptr;
  if (SceneObject* o = target.get()) return componentOf(*o, *cls);
  // Falling through to the search here would send the operation to an unrelated component of the
  // same class.
  if (target.id().generation != 0) return nullptr;  // it named an object that is gone
  Component* found = nullptr;
  world.forEachComponent([&](Component& c) {
    if (!found && cls->isA(c) && c.isActiveAndEnabled()) found = &c;
  });
  return found;
}

// Returns an empty string when the binding can run. The order matters: the class is needed to look
// up the operation, and the operation to judge the text. An operation that takes text may still be
// given none.
std::string ButtonBinding::problem(World& world) const {
  if (empty()) return "no operation";
  const ClassInfo* cls = Registry::instance().find(className);
  if (!cls) return "no class \"" + className + "\"";
  const OperationInfo* op = cls->operation(operation);
  if (!op) return className + " has no operation " + operation;
  if (!op->takesText && !text.empty()) return className + "." + operation + " takes no text";
  if (!receiver(world)) {
    if (SceneObject* o = target.get()) return o->path() + " carries no " + className;
    return "nothing in the scene carries " + className;
  }
  return {};
}

bool ButtonBinding::invoke(World& world) const {
  if (!problem(world).empty()) return false;
  const ClassInfo* cls = Registry::instance().find(className);
  // Dereferences both lookups unchecked, relying on problem() having just found the operation and
  // a receiver.
  cls->operation(operation)->invoke(*receiver(world), text);
  return true;
}

void Button::pointerDown() {
  // A second pointerDown() during a hold is ignored, so the press operation runs once per hold.
  if (!accepts() || pressed_) return;
  pressed_ = true;
  if (!onPress().empty()) onPress().invoke(world());
}

void Button::pointerUp(bool over) {
  if (!pressed_) return;
  // Cleared before the operations run: if the release operation disables the button, onDisable()
  // sees no press and does not release a second time.
  pressed_ = false;
  if (!onRelease().empty()) onRelease().invoke(world());
  // The release may have hidden the button; a hidden button is not clicked.
  if (over && accepts() && !onClick().empty()) onClick().invoke(world());
}

// Depth first, with a node tested before its children. Empty text matches any text, and release
// operations are not looked at.
Button* findButton(const SceneObject& root, std::string_view operation, std::string_view text) {
  if (auto* b = root.getComponent<Button>()) {
    const bool clicks = b->clickOperation == operation && (text.empty() || b->clickText == text);
    const bool presses = b->pressOperation == operation && (text.empty() || b->pressText == text);
    if (clicks || presses) return b;
  }
  for (const auto& ch : root.children())
    if (Button* b = findButton(*ch, operation, text)) return b;
  return nullptr;
}

// A button disabled during a hold still runs its release operation, so whatever the press began
// gets its matching end, but no click follows.
void Button::onDisable() {
  if (!pressed_) return;
  pressed_ = false;
  if (!onRelease().empty()) onRelease().invoke(world());
}

// ---------------------------------------------------------------- pointer

namespace {

// The topmost layer with a pointer-stopping widget at the point wins, and within it the widget
// drawn last. A panel's card stops the pointer as its panel's own widget would: what lies under
// a card is neither pressed nor focused through it.
template <class ToLayout>
Widget* topWidget(World& world, const ToLayout& toLayout) {
  const std::vector<Canvas*> layers = canvasesInDrawOrder(world);
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    // Converted anew for each layer, since a canvas may map the same window pixel to its own
    // layout point.
    const glm::vec2 p = toLayout(**it);
    const Widget::Rect layout{glm::vec2(0.0f), (*it)->layoutSize()};
    Widget* top = nullptr;
    // `top` is overwritten by each later hit, which is how the widget drawn last wins.
    forEachInLayer((*it)->object(), [&](SceneObject& o) {
      for (const auto& c : o.components()) {
        auto* w = dynamic_cast<Widget*>(c.get());
        if (w && w->isActiveAndEnabled() && w->raycastTarget && w->screenRect().contains(p))
          top = w;
      }
      if (const auto* card = o.getComponent<PanelCard>(); card && card->isActiveAndEnabled())
        if (auto* own = o.getComponent<Widget>(); own && own->isActiveAndEnabled())
          if (const auto r = card->rect(layout); r && r->contains(p)) top = own;
    });
    if (top) return top;
  }
  return nullptr;
}

Button* buttonOf(Widget* w) {
  // The climb ends at the first Button found: if that one does not accept input the result is
  // null, even with another Button further up.
  for (SceneObject* o = w ? &w->object() : nullptr; o; o = o->parent())
    if (auto* b = o->getComponent<Button>()) return b->accepts() ? b : nullptr;
  return nullptr;
}

}  // namespace

Widget* widgetAt(World& world, glm::vec2 point) {
  // The point is used unchanged on every canvas, whereas widgetAtPixel() lets each canvas convert
  // the pixel.
  return topWidget(world, [point](const Canvas&) { return point; });
}

Widget* widgetAtPixel(World& world, glm::vec2 pixel) {
  return topWidget(world, [pixel](const Canvas& c) { return c.fromWindow(pixel); });
}

Button* buttonAt(World& world, glm::vec2 point) { return buttonOf(widgetAt(world, point)); }

Button* buttonAtPixel(World& world, glm::vec2 pixel) {
  return buttonOf(widgetAtPixel(world, pixel));
}

glm::vec2 widgetCentre(const Widget& widget) {
  const Widget::Rect r = widget.screenRect();
  return (r.min + r.max) * 0.5f;
}

Canvas* canvasOf(const Widget& widget) {
  for (SceneObject* o = &widget.object(); o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) return c;
  return nullptr;
}

// ---------------------------------------------------------------- scene fields

STUNTDRIVE_REFLECT(Button) {
  r.field("interactable", &Button::interactable);
  // Click, press and release each store the same four parts: target, class, operation and text.
  r.field("clickTarget", &Button::clickTarget);
  r.field("clickClass", &Button::clickClass);
  r.field("clickOperation", &Button::clickOperation);
  r.field("clickText", &Button::clickText);
  r.field("pressTarget", &Button::pressTarget);
  r.field("pressClass", &Button::pressClass);
  r.field("pressOperation", &Button::pressOperation);
  r.field("pressText", &Button::pressText);
  r.field("releaseTarget", &Button::releaseTarget);
  r.field("releaseClass", &Button::releaseClass);
  r.field("releaseOperation", &Button::releaseOperation);
  r.field("releaseText", &Button::releaseText);
}

}  // namespace platform
