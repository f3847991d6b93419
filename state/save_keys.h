// SPDX-License-Identifier: MIT
// The names of the saved keys: the whole saved game. Spelled exactly as the save file knows them.
#pragma once

namespace keys {
inline constexpr const char* coins = "coins";  // coin balance
inline constexpr const char* levels =
    "levels";  // highest level that may be chosen (0 and 1: only level 1)
inline constexpr const char* diamonds = "Diamonds";    // pickups collected over all runs
inline constexpr const char* car1 = "car1";            // 1: car number 2 bought
inline constexpr const char* car2 = "car2";            // 1: car number 3 bought
inline constexpr const char* car3 = "car3";            // 1: car number 4 bought
inline constexpr const char* control = "control";      // 1 steering wheel, 0 touch buttons
inline constexpr const char* soundWork = "SoundWork";  // 0 clicks sound, 1 silent
inline constexpr const char* popup = "Popup";          // next menu popup: 1, 2, 3
inline constexpr const char* autoStart = "AutoStart";  // lives used in this attempt: 0, 1, 2
inline constexpr const char* cameraChecking =
    "CameraChecking";                                      // 1: next level start skips the intro
inline constexpr const char* ghostHidden = "GhostHidden";  // 1: the ghost car is not drawn
}  // namespace keys
