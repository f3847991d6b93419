// SPDX-License-Identifier: MIT
// A frame drawn: prepared, listed, overlaid, handed to the renderer.
#include "platform/render/render_system.h"

namespace platform {

void RenderSystem::draw(World& world) {
  if (parts_.prepare) parts_.prepare(world, *this);
  DrawList list = buildDrawList(world, parts_.pose);
  if (parts_.overlay) parts_.overlay(world, list);
  renderer_.draw(list, width_, height_);
  if (parts_.drawn) parts_.drawn(world);
}

}  // namespace platform
