// SPDX-License-Identifier: MIT
// Keeps a window run from drawing faster than the display shows: where the driver does not hold
// the swap for the display (vsync refused, or accepted and ignored, as under a virtual display),
// it waits out the rest of each refresh instead, so the menu costs a fraction of a core rather
// than every core it can get.
#pragma once

namespace app {

class FramePacer {
 public:
  // `vsyncAsked`: vsync was asked for and the driver says it is on; `limit` off (--no-vsync)
  // never waits.
  FramePacer(double refreshHz, bool vsyncAsked, bool limit);

  // Called once per frame after the present, with a steady clock in seconds; returns how long to
  // sleep before the next frame starts.
  double waitAfterPresent(double now);
  // Whether it paces the frames itself (vsync not in effect).
  bool limiting() const { return limit_ && (!vsync_ || early_ >= kEarlyFrames); }

 private:
  static constexpr int kEarlyFrames = 30;  // frames in a row faster than vsync could show them
  double period_;
  bool vsync_;
  bool limit_;
  int early_ = 0;
  double last_ = -1.0;
  double deadline_ = 0.0;
};

}  // namespace app
