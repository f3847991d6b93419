// SPDX-License-Identifier: MIT
// The window as the world's render step: while attached, the window's render system draws the
// scene at the end of every frame the world runs (after the late updates, before a pending
// scene load), so the frame loop only polls, steps and presents.
#pragma once

#include "platform/engine/world.h"
#include "platform/render/render_system.h"
#include "platform/window/window.h"

namespace platform {

class WindowDrawing {
 public:
  // `atFrameEnd` off: the world counts as drawn, but whoever attached it draws each frame
  // itself with Window::render (a benchmark that times the drawing apart).
  WindowDrawing(World& world, Window& window, bool atFrameEnd = true)
      : world_(world), system_(window.drawing()) {
    system_.drawsAtFrameEnd = atFrameEnd;
    world_.addSystem(&system_);
  }
  ~WindowDrawing() {
    world_.removeSystem(&system_);
    system_.drawsAtFrameEnd = true;
  }
  WindowDrawing(const WindowDrawing&) = delete;
  WindowDrawing& operator=(const WindowDrawing&) = delete;

 private:
  World& world_;
  RenderSystem& system_;
};

}  // namespace platform
