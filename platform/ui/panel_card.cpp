// SPDX-License-Identifier: MIT
// The card's size from what it encloses.
#include "platform/ui/panel_card.h"

#include <algorithm>
#include <functional>

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/text.h"

namespace platform {

namespace {

void grow(std::optional<Widget::Rect>& box, const Widget::Rect& r) {
  if (!box) {
    box = r;
    return;
  }
  box->min = glm::min(box->min, r.min);
  box->max = glm::max(box->max, r.max);
}

// Every widget on `o` and under it, shown or not; an empty text takes no room.
void enclose(const SceneObject& o, std::optional<Widget::Rect>& box) {
  for (const auto& c : o.components()) {
    const auto* w = dynamic_cast<const Widget*>(c.get());
    if (!w || w->stretch) continue;
    if (const auto* t = dynamic_cast<const Text*>(w); t && t->text.empty()) continue;
    grow(box, w->screenRect());
  }
  for (const auto& child : o.children()) enclose(*child, box);
}

}  // namespace

std::optional<Widget::Rect> PanelCard::rect(const Widget::Rect& within) const {
  std::optional<Widget::Rect> box;
  const Widget* own = object().getComponent<Widget>();
  if (around.empty() && own && !own->stretch) {
    // A panel of its own size is its card.
    box = own->screenRect();
    box->min += margin;
    box->max -= margin;
  } else if (around.empty()) {
    for (const auto& child : object().children()) enclose(*child, box);
  } else {
    for (const Handle<SceneObject>& h : around)
      if (const SceneObject* o = h.get()) enclose(*o, box);
  }
  if (!box) return std::nullopt;
  Widget::Rect r{box->min - margin, box->max + margin};
  // A card never leaves the screen, whatever its contents do.
  r.min = glm::max(r.min, within.min);
  r.max = glm::min(r.max, within.max);
  if (r.max.x <= r.min.x || r.max.y <= r.min.y) return std::nullopt;
  return r;
}

std::optional<Widget::Rect> PanelCard::titleRect(const Widget::Rect& card) const {
  const SceneObject* t = title.get();
  const Widget* w = t ? t->getComponent<Widget>() : nullptr;
  if (!w) return std::nullopt;
  const float bottom = std::clamp(w->screenRect().min.y - 0.25f * margin, card.min.y, card.max.y);
  if (bottom >= card.max.y) return std::nullopt;
  return Widget::Rect{{card.min.x, bottom}, card.max};
}

STUNTDRIVE_REFLECT(PanelCard) {
  r.field("around", &PanelCard::around);
  r.field("title", &PanelCard::title);
  r.field("margin", &PanelCard::margin);
  r.field("cornerRadius", &PanelCard::cornerRadius);
  r.field("color", &PanelCard::color);
  r.field("titleColor", &PanelCard::titleColor);
}

}  // namespace platform
