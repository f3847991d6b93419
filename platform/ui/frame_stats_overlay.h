// SPDX-License-Identifier: MIT
// The frame-time overlay (F3): frames per second, milliseconds per frame (both averaged over the
// last half second of real time) and the renderer's draw calls in the last frame. It lives in
// each scene as plain UI data, so any renderer draws it; shown or hidden holds for the run.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/text.h"

namespace platform {

class FrameStatsOverlay : public Component {
 public:
  Handle<SceneObject> panel;  // shown while the overlay is on
  Handle<Text> label;
  static inline bool shown = false;  // for the run, across scene loads

 protected:
  void onStart() override;
  void onUpdate() override;

 private:
  double windowSeconds_ = 0.0;
  int windowFrames_ = 0;
};

}  // namespace platform
