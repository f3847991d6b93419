// SPDX-License-Identifier: MIT
// Where a replay stands in its recorded drive: a position in fixed steps that moves with the
// frame's real time times the chosen speed, can be paused, and stepped one fixed step at a time
// while paused. It never leaves the drive: it waits at the last step, and playing on from
// there starts the drive again.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class ReplayClock {
 public:
  // The speeds offered, slowest first.
  static constexpr std::array<double, 5> kSpeeds{0.25, 0.5, 1.0, 2.0, 4.0};
  static constexpr int kNormalSpeed = 2;

  // A drive of `samples` poses: the position runs from 0 to samples - 1.
  explicit ReplayClock(std::int64_t samples = 0);

  // Moves on by `seconds` of real time, each `fixedStep` seconds one step at speed x1.
  void advance(double seconds, double fixedStep);
  // Pause or play; at the end of the drive, play it again from the beginning.
  void togglePause();
  // While paused: on to the next whole step (from part way between two, to the later one).
  void stepOnce();
  void faster() { setSpeedIndex(speedIndex_ + 1); }
  void slower() { setSpeedIndex(speedIndex_ - 1); }
  void setSpeedIndex(int index);

  bool paused() const { return paused_; }
  int speedIndex() const { return speedIndex_; }
  double speed() const { return kSpeeds[static_cast<std::size_t>(speedIndex_)]; }
  // The whole step reached and how far it is on to the next (0 up to 1).
  std::int64_t step() const { return static_cast<std::int64_t>(position_); }
  double fraction() const { return position_ - static_cast<double>(step()); }
  bool atEnd() const { return position_ >= last(); }

 private:
  double last() const { return static_cast<double>(samples_ > 0 ? samples_ - 1 : 0); }

  std::int64_t samples_;
  double position_ = 0.0;
  int speedIndex_ = kNormalSpeed;
  bool paused_ = false;
};

}  // namespace platform
