// SPDX-License-Identifier: MIT
// The player's choices carried from the menu into the level scene, for this run only.
//
// They are the menu's statics (`MainMenu::levelNo`), but live here so that the level scene reads
// them without depending on the menu's code: MainMenu inherits them.
#pragma once

#include <cstdint>

struct MainMenuSelection {
  static inline std::int32_t levelNo = 0;    // 1 to 20; 0 until the first level command of the run
  static inline std::int32_t carNumber = 0;  // 1 to 4
  static inline std::int32_t soundNo = 0;    // 1 sound on, 0 off

  // What the menu's start makes of the listener volume: 0 when silent, 1 at full volume, else
  // unchanged. A level started without the menu takes its sound state the same way.
  static void takeSoundFrom(float listenerVolume) {
    if (listenerVolume == 0.0f)
      soundNo = 0;
    else if (listenerVolume == 1.0f)
      soundNo = 1;
  }
};

// A replay of the chosen level and car's best run instead of a drive: the level scene then
// loads with its own flow switched off. `fromPanel` when it was asked for on the level-complete
// panel, so leaving it goes back to the game rather than out of it.
struct ReplaySelection {
  static inline bool on = false;
  static inline bool fromPanel = false;
};
