// SPDX-License-Identifier: MIT
// The run's listener: one volume and one pause flag for every sound of the game.
//
// Both hold for the whole run (scene loads do not touch them) and are never saved: the menu
// carries the last sound command over from an earlier visit through the volume. The pause flag
// is a single flag, not a count: whoever clears it resumes every sound.
#pragma once

namespace platform {

class AudioService {
 public:
  // 0 silent .. 1 full; values outside are clamped where sound is made, kept as set here.
  float volume = 1.0f;
  // While set, every playing sound holds where it is; plays started meanwhile wait too.
  bool paused = false;
  // The device's own mute (the window lost focus); the game's volume and pause stay as set.
  bool muted = false;
  // The player's mix (the desktop settings), 0..1 each, on top of `volume`: everything, the two
  // music loops, and every other sound.
  float master = 1.0f;
  float music = 1.0f;
  float effects = 1.0f;
  float categoryGain(bool isMusic) const {
    auto unit = [](float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; };
    return unit(master) * unit(isMusic ? music : effects);
  }

  // What a source of that volume is heard at now.
  float heard(float sourceVolume) const {
    if (paused || muted) return 0.0f;
    const float v = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    return v * sourceVolume;
  }
};

}  // namespace platform
