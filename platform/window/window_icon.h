// SPDX-License-Identifier: MIT
// The window's icon, drawn in code so the game needs no image file.
#pragma once

struct SDL_Window;

namespace platform {

void setWindowIcon(SDL_Window* window);

}  // namespace platform
