// SPDX-License-Identifier: MIT
// The renderer behind a small interface: the window's OpenGL backend, or a recording one that
// keeps the draw lists it was handed (tests, tools). RenderSystem (render_system.h) is the world
// system that hands either of them the frame's draw list.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/render/draw_list.h"

namespace platform {

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Draws a frame of width × height pixels.
  virtual void draw(const DrawList& list, int width, int height) = 0;
};

// Keeps the last `keep` frames it was asked to draw.
class RecordingRenderer : public Renderer {
 public:
  explicit RecordingRenderer(std::size_t keep = 1) : keep_(keep) {}
  void draw(const DrawList& list, int, int) override {
    frames_.push_back(list);
    while (frames_.size() > keep_) frames_.pop_front();
    ++drawn_;
  }
  const DrawList* last() const { return frames_.empty() ? nullptr : &frames_.back(); }
  const std::deque<DrawList>& frames() const { return frames_; }
  std::size_t drawn() const { return drawn_; }

 private:
  std::size_t keep_;
  std::deque<DrawList> frames_;
  std::size_t drawn_ = 0;
};

}  // namespace platform
