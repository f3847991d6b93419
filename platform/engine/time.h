// SPDX-License-Identifier: MIT
// The world's clocks. Game time is scaled; the clock is never reset by a scene load.
#pragma once

#include <cstdint>

namespace platform {

struct Time {
  double timeScale = 1.0;  // 1 playing, 0 paused, 0.5 behind the level-complete panel
  double deltaTime = 0.0;  // this frame, scaled (seconds)
  double unscaledDeltaTime = 0.0;
  double time = 0.0;  // game clock: scaled seconds since the run began
  double unscaledTime = 0.0;
  double fixedDeltaTime = 0.02;  // 50 Hz physics, in scaled time
  std::uint64_t frameCount = 0;
  std::uint64_t fixedSteps = 0;  // fixed steps run since the run began
  // How far the clock is between the last fixed step and the next (0..1); the window draws
  // moving bodies that far between their last two step poses.
  double fixedAlpha = 0.0;

  float dt() const { return static_cast<float>(deltaTime); }
  float clock() const { return static_cast<float>(time); }
};

}  // namespace platform
