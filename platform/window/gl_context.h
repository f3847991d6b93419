// SPDX-License-Identifier: MIT
// The window's OpenGL 3.3 core context. When the driver has no 3.3 core profile, the message
// says what it offers instead.
#pragma once

#include <string>

struct SDL_Window;

namespace platform {

struct GlWindow {
  SDL_Window* window = nullptr;
  void* context = nullptr;  // SDL_GLContext
};

// False with the message; `noDisplay` tells a missing display (fall back to headless) from a
// display whose OpenGL cannot run the game.
bool openGlWindow(const char* title, int width, int height, bool vsync, GlWindow& out,
                  std::string& error, bool& noDisplay);

}  // namespace platform
