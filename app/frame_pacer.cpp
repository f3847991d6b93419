// SPDX-License-Identifier: MIT
// A deadline per refresh: sleeping to the next one, and starting afresh after a stall rather
// than racing to catch up.
#include "app/frame_pacer.h"

#include <algorithm>

namespace app {

FramePacer::FramePacer(double refreshHz, bool vsyncAsked, bool limit)
    : period_(1.0 / std::clamp(refreshHz, 24.0, 500.0)), vsync_(vsyncAsked), limit_(limit) {}

double FramePacer::waitAfterPresent(double now) {
  // A present that held for the display comes about a period after the last one; many that
  // come back at once mean the swap did not wait.
  if (vsync_ && last_ >= 0.0 && early_ < kEarlyFrames)
    early_ = now - last_ < period_ * 0.5 ? early_ + 1 : 0;
  last_ = now;
  if (!limiting()) return 0.0;
  deadline_ += period_;
  if (deadline_ < now) deadline_ = now;  // behind: no burst of frames to catch up
  return deadline_ - now;
}

}  // namespace app
