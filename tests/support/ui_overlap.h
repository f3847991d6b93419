// SPDX-License-Identifier: MIT
// What a player sees of the UI as rectangles in window pixels, which of them overlap and which
// leave the window: for the checks that no two visible widgets sit on each other unless one is
// meant to, and that nothing is cut off at the window's edge. A widget
// inside its own parent (a label on its button) is always meant to; the caller says what else.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/widget.h"

namespace testing_support {

struct SeenWidget {
  std::string path;
  const platform::SceneObject* object;
  platform::Widget::Rect rect;  // window pixels; a text's line of glyphs, not its box
};

// Every widget drawn now: active, enabled, on a shown canvas, not fully transparent, and for a
// text, not empty; and every panel's card, under its panel's path.
std::vector<SeenWidget> visibleWidgets(platform::World& world);

// "A  x  B" for every pair overlapping by more than a pixel each way that is neither nested
// nor `meant` to.
std::vector<std::string> overlaps(
    platform::World& world, const std::function<bool(const SeenWidget&, const SeenWidget&)>& meant);

// "PATH leaves the window" for every widget seen that reaches more than a pixel past the edge
// of a window of that size (pixels).
std::vector<std::string> offWindow(platform::World& world, glm::vec2 window);

// `path` is `prefix` or lies under it.
bool underPath(const std::string& path, const std::string& prefix);

}  // namespace testing_support
