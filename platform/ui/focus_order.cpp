// SPDX-License-Identifier: MIT
// Reading order and directional steps between button rectangles.
#include "platform/ui/focus_order.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

glm::vec2 centre(const Widget::Rect& r) { return (r.min + r.max) * 0.5f; }
float height(const Widget::Rect& r) { return r.max.y - r.min.y; }

glm::vec2 direction(FocusMove m) {
  switch (m) {
    case FocusMove::Up:
      return {0.0f, 1.0f};
    case FocusMove::Down:
      return {0.0f, -1.0f};
    case FocusMove::Left:
      return {-1.0f, 0.0f};
    case FocusMove::Right:
      break;
  }
  return {1.0f, 0.0f};
}

}  // namespace

std::vector<std::size_t> readingOrder(const std::vector<Widget::Rect>& rects) {
  std::vector<std::size_t> byTop(rects.size());
  std::iota(byTop.begin(), byTop.end(), std::size_t{0});
  std::stable_sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
    return centre(rects[a]).y > centre(rects[b]).y;
  });
  // Rows are cut from the top down, each taking what lies within half a button of its first
  // member, so the grouping does not depend on the sort's comparisons.
  std::vector<std::size_t> out;
  out.reserve(rects.size());
  for (std::size_t i = 0; i < byTop.size();) {
    const Widget::Rect& lead = rects[byTop[i]];
    std::size_t end = i + 1;
    while (end < byTop.size()) {
      const Widget::Rect& r = rects[byTop[end]];
      if (centre(lead).y - centre(r).y >= 0.5f * std::min(height(lead), height(r))) break;
      ++end;
    }
    std::stable_sort(
        byTop.begin() + static_cast<long>(i), byTop.begin() + static_cast<long>(end),
        [&](std::size_t a, std::size_t b) { return centre(rects[a]).x < centre(rects[b]).x; });
    out.insert(out.end(), byTop.begin() + static_cast<long>(i),
               byTop.begin() + static_cast<long>(end));
    i = end;
  }
  return out;
}

std::optional<std::size_t> focusStep(const std::vector<Widget::Rect>& rects, std::size_t from,
                                     FocusMove move) {
  if (from >= rects.size()) return std::nullopt;
  const glm::vec2 d = direction(move);
  const bool across = d.x != 0.0f;  // left or right: rows are what count
  const Widget::Rect& here = rects[from];
  const glm::vec2 at = centre(here);
  // In line: the rectangle overlaps this one's row (for left and right) or column (up, down).
  auto inLine = [&](const Widget::Rect& r) {
    return across ? r.min.y < here.max.y && r.max.y > here.min.y
                  : r.min.x < here.max.x && r.max.x > here.min.x;
  };
  auto nearest = [&](bool lineOnly) {
    std::optional<std::size_t> best;
    float bestScore = 0.0f;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (i == from || (lineOnly && !inLine(rects[i]))) continue;
      const glm::vec2 v = centre(rects[i]) - at;
      const float along = glm::dot(v, d);
      const float aside = std::abs(v.x * d.y - v.y * d.x);
      // Off the line only what lies within 60 degrees of the way pressed counts, so Down never
      // lands on a button that is mostly to the side.
      if (along <= 0.5f || (!lineOnly && aside > along * 1.75f)) continue;
      const float score = along + 2.0f * aside;
      if (!best || score < bestScore) {
        best = i;
        bestScore = score;
      }
    }
    return best;
  };
  if (const std::optional<std::size_t> inRow = nearest(true)) return inRow;
  // Up and down may leave the column (a row of level tiles above a lone button), but left and
  // right never leave the row: with nothing beside, the top bar across the screen is no answer.
  return across ? std::nullopt : nearest(false);
}

}  // namespace platform
