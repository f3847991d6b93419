// SPDX-License-Identifier: MIT
// The replay's position in its drive, moved by real time, speed, pause and single steps.
#include "platform/replay/replay_clock.h"

#include <algorithm>
#include <cmath>

namespace platform {

ReplayClock::ReplayClock(std::int64_t samples) : samples_(std::max<std::int64_t>(samples, 0)) {}

void ReplayClock::advance(double seconds, double fixedStep) {
  if (paused_ || !(seconds > 0.0) || !(fixedStep > 0.0)) return;
  position_ = std::min(position_ + seconds / fixedStep * speed(), last());
}

void ReplayClock::togglePause() {
  if (atEnd()) {  // the drive is over: play it again
    position_ = 0.0;
    paused_ = false;
    return;
  }
  paused_ = !paused_;
}

void ReplayClock::stepOnce() {
  if (!paused_) return;
  position_ = std::min(std::floor(position_) + 1.0, last());
}

void ReplayClock::setSpeedIndex(int index) {
  speedIndex_ = std::clamp(index, 0, static_cast<int>(kSpeeds.size()) - 1);
}

}  // namespace platform
