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

  float dt() const { return static_cast<float>(deltaTime); }
  float clock() const { return static_cast<float>(time); }
};

}  // namespace platform
