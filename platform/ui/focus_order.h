// SPDX-License-Identifier: MIT
// Where the menus' focus goes next, as plain geometry over the focusable buttons' rectangles
// (layout units, y up), so the rules can be checked without a scene.
//
// Tab walks the reading order: rows from the top, left to right within a row. An arrow goes to
// the nearest button that way in the same row (left, right) or column (up, down); up and down
// may then go to the nearest one off the column within 60 degrees; with nothing that way the
// focus stays where it is.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/ui/widget.h"

namespace platform {

enum class FocusMove { Up, Down, Left, Right };

// Indices of `rects` in reading order. Centres less than half the smaller height apart
// vertically share a row, so a row of buttons laid out a pixel apart still reads left to right.
std::vector<std::size_t> readingOrder(const std::vector<Widget::Rect>& rects);

// The index to move to from `from` (an index into `rects`), or nothing.
std::optional<std::size_t> focusStep(const std::vector<Widget::Rect>& rects, std::size_t from,
                                     FocusMove move);

}  // namespace platform
