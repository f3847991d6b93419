// SPDX-License-Identifier: MIT
// The window as the world's render step: while attached, the scene is drawn at the end of every
// frame the world runs (after the late updates, before a pending scene load), so the frame loop
// only polls, steps and presents.
#pragma once

#include "platform/engine/world.h"
#include "platform/window/window.h"

namespace platform {

class WindowDrawing : public WorldSystem {
 public:
  WindowDrawing(World& world, Window& window) : world_(world), window_(window) {
    world_.addSystem(this);
  }
  ~WindowDrawing() override { world_.removeSystem(this); }
  WindowDrawing(const WindowDrawing&) = delete;
  WindowDrawing& operator=(const WindowDrawing&) = delete;

  void frameEnd(World& world) override { window_.render(world); }

 private:
  World& world_;
  Window& window_;
};

}  // namespace platform
