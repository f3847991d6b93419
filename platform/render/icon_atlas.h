// SPDX-License-Identifier: MIT
// The UI's icons, drawn from numbers at start-up into one texture of square cells (no image
// files). Each shape is a signed distance in its cell, so its edges are smooth at any size the
// atlas is made at. A cell holds white ink in alpha; its few darker details (a coin's rim) are
// grey, so the widget's colour tints the whole picture.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/ui/icon.h"

namespace platform {

// How far `p` lies outside the shape's ink (negative inside), in the cell's own units: the
// cell spans -1..1 both ways, y up.
float iconDistance(Icon::Shape shape, glm::vec2 p);
// The same for the shape's darker details (positive everywhere for a shape without any).
float iconDetailDistance(Icon::Shape shape, glm::vec2 p);

struct IconAtlas {
  static constexpr int kColumns = 4;
  int cell = 0;                    // pixels a side
  int size = 0;                    // the texture's side, kColumns cells
  std::vector<std::uint8_t> rgba;  // size × size × 4, top row first
  // Where a shape's cell lies in the texture: (u0, v0, u1, v1), v down from the top row.
  glm::vec4 cellUv(Icon::Shape shape) const;
};

// Every shape, `cell` pixels a side each.
IconAtlas makeIconAtlas(int cell = 96);

}  // namespace platform
