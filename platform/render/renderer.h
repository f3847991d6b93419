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
  void draw(const DrawList& list, int width, int height) override {
    frames_.push_back(list);
    aspect_ = static_cast<float>(width) / static_cast<float>(height > 0 ? height : 1);
    while (frames_.size() > keep_) frames_.pop_front();
    ++drawn_;
  }
  const DrawList* last() const { return frames_.empty() ? nullptr : &frames_.back(); }
  const std::deque<DrawList>& frames() const { return frames_; }
  std::size_t drawn() const { return drawn_; }
  // The instanced scenery the last frame would send, culled as the window culls it; worked out
  // when asked, so a headless run pays nothing for it.
  std::vector<VisibleInstances> lastInstances() const {
    return frames_.empty() ? std::vector<VisibleInstances>{}
                           : visibleInstances(frames_.back(), aspect_);
  }

 private:
  std::size_t keep_;
  std::deque<DrawList> frames_;
  std::size_t drawn_ = 0;
  float aspect_ = 1.0f;
};

}  // namespace platform
