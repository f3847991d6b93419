// SPDX-License-Identifier: MIT
// The music loops, composed in code: a relaxed one for the menu and a driving one for each group
// of levels (the first, the middle and the last).
// Each is a whole number of bars whose tails wrap round to the start, so it loops without a seam.
#pragma once

#include <vector>

namespace platform::music {

std::vector<float> menuLoop();
std::vector<float> levelLoop();
std::vector<float> levelLoop2();
std::vector<float> levelLoop3();

// The oscillators the music is played on, band-limited: a note at `hz`, `phase` in cycles
// (any value), carries only the harmonics below the Nyquist frequency, so nothing folds back
// as an alias however high it plays. Values within about -1..1.
float saw(float hz, float phase);
float triangle(float hz, float phase);

}  // namespace platform::music
