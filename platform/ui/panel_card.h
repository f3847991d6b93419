// SPDX-License-Identifier: MIT
// The card a panel is drawn on: a rounded, slightly see-through plate behind the panel's
// contents, with a title bar across its top, so a panel reads as a card laid over the scene
// rather than a sheet over the whole screen. It sits on the panel's object; the card is as large
// as what it encloses plus a margin, so it follows the panel's layout at every window size.
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object_id.h"
#include "platform/ui/widget.h"

namespace platform {

class PanelCard : public Component {
 public:
  // What the card encloses: these objects' widgets and those under them. None: the panel's own
  // rectangle when it has a size of its own, else everything on the panel, shown or not, so the
  // card keeps its size as lines appear on it.
  std::vector<Handle<SceneObject>> around;
  Handle<SceneObject> title;  // the title bar runs behind this widget, across the card
  float margin = 24.0f;       // layout units between the contents and the card's edge
  float cornerRadius = 18.0f;
  glm::vec4 color{0.07f, 0.11f, 0.18f, 0.84f};
  glm::vec4 titleColor{0.12f, 0.24f, 0.42f, 0.96f};

  // The card in its canvas's layout units, kept inside `within` (the canvas), or nothing when
  // there is nothing to enclose.
  std::optional<Widget::Rect> rect(const Widget::Rect& within) const;
  // The title bar: the card's top down to under the title, or nothing without a title.
  std::optional<Widget::Rect> titleRect(const Widget::Rect& card) const;
};

}  // namespace platform
