// The two music loops, composed in code: a relaxed one for the menu, a driving one for levels.
// Each is a whole number of bars whose tails wrap round to the start, so it loops without a seam.
#pragma once

#include <vector>

namespace platform::music {

std::vector<float> menuLoop();
std::vector<float> levelLoop();

}  // namespace platform::music
