// SPDX-License-Identifier: MIT
// A sound emitter on an object. Clips are synthesised from their names ("click", "beep", "coin",
// "explosion", "engine", "water", "music_menu", "music_level", "music_level_2",
// "music_level_3"; see clip_bank.h), and a scene naming any other clip does not load. Every play is
// counted so tests and scenarios can tell what was heard without a sound card.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace platform {

class AudioSource : public Component {
 public:
  std::string clip = "click";
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  // Heard quieter with distance from the listener (the camera drawn), like a waterfall; off
  // for sounds that belong to the screen or the player (clicks, countdown, pickups).
  bool spatial = false;

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Plays since this source was created (a scene load creates it afresh).
  std::int32_t playCount() const { return plays_; }

 protected:
  void onEnable() override;

 private:
  bool playing_ = false;
  bool awakePlayed_ = false;
  std::int32_t plays_ = 0;
};

}  // namespace platform
