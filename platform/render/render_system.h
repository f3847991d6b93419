// SPDX-License-Identifier: MIT
// The one render step of a world: at the end of every frame it builds the frame's draw list
// and hands it to a renderer. The window's OpenGL renderer and the tests' recording renderer
// are both drawn through it; what a window adds around a frame (where objects stand between
// two physics steps, the ad cards over the scene, a new scene's texts made ready, the frame's
// figures) comes in as its FrameParts, so no second path builds a frame.
//
// While one is attached the world is drawn (World::drawn): that is the one switch for work that
// only matters on screen (placing a car's wheel objects). Gameplay never asks it.
#pragma once

#include <functional>

#include "platform/engine/world.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"

namespace platform {

class RenderSystem : public WorldSystem {
 public:
  struct FrameParts {
    // Before the list is built (the window's size read, a new scene's texts made).
    std::function<void(World&, RenderSystem&)> prepare;
    // Where each object is drawn; without it, where it stands.
    PoseFn pose;
    // After the scene's list is built, before it is drawn: what goes over it.
    std::function<void(World&, DrawList&)> overlay;
    // After the renderer drew the frame.
    std::function<void(World&)> drawn;
  };

  RenderSystem(Renderer& renderer, int width, int height, FrameParts parts = {})
      : renderer_(renderer), width_(width), height_(height), parts_(std::move(parts)) {}

  void resize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  int width() const { return width_; }
  int height() const { return height_; }

  // Draws the world's frame now (the frame end does; a screenshot between frames draws again).
  void draw(World& world);
  // Off: the frame end leaves the drawing to whoever calls draw (a benchmark timing it apart);
  // the world still counts as drawn.
  bool drawsAtFrameEnd = true;

  void frameEnd(World& world) override {
    if (drawsAtFrameEnd) draw(world);
  }
  bool drawsFrames() const override { return true; }

 private:
  Renderer& renderer_;
  int width_, height_;
  FrameParts parts_;
};

}  // namespace platform
