// SPDX-License-Identifier: MIT
// A 64 x 64 badge: the game's amber on a dark rounded square, a ramp and a car leaping off it.
#include "platform/window/window_icon.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

void setWindowIcon(SDL_Window* window) {
  constexpr int n = 64;
  std::vector<std::uint32_t> px(n * n);
  auto inside = [](float x, float y, float x0, float y0, float x1, float y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      // Rounded corners: outside a radius-10 arc at each corner is transparent.
      const float cx = std::fmax(10.0f - fx, std::fmax(0.0f, fx - 54.0f));
      const float cy = std::fmax(10.0f - fy, std::fmax(0.0f, fy - 54.0f));
      std::uint32_t c = 0;
      if (cx * cx + cy * cy <= 100.0f) c = 0xff1c1410;                           // dark, ABGR
      if (fy > 44.0f && fx < 40.0f && fy > 64.0f - (fx * 0.5f)) c = 0xff00b0ff;  // ramp
      const bool body = inside(fx, fy, 30, 16, 54, 26) || inside(fx, fy, 36, 10, 48, 17);
      if (body) c = 0xff00b0ff;
      for (float wx : {35.0f, 49.0f})
        if ((fx - wx) * (fx - wx) + (fy - 27.0f) * (fy - 27.0f) <= 16.0f) c = 0xfff0f0f0;
      px[static_cast<std::size_t>(y * n + x)] = c;
    }
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!s) return;
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

}  // namespace platform
