// SPDX-License-Identifier: MIT
#include "platform/window/gl_context.h"

#include <SDL.h>

#include "platform/render/gl/gl_api.h"

namespace platform {

namespace {

void coreAttributes() {
  SDL_GL_ResetAttributes();
#ifdef GL_API_ES
  // In the browser: WebGL 2, which SDL makes for an ES 3.0 request.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
#ifndef GL_API_ES
  // A framebuffer that encodes to sRGB as pixels are written, where the driver offers one: the
  // renderer then leaves the per-pixel gamma to it (and falls back to its own without). The
  // browser's canvas has none, and SDL fails the window when it is asked for.
  SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
#endif
  // No multisampled visual: it costs tens of ms at start-up on some drivers; the renderer
  // multisamples into its own framebuffer where that pays.
}

#ifndef GL_API_ES
// What the driver gives without asking for a version or profile, for the message.
std::string offered(const char* title) {
  SDL_GL_ResetAttributes();
  SDL_Window* w = SDL_CreateWindow(title, 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return "no OpenGL at all (" + std::string(SDL_GetError()) + ")";
  std::string what;
  if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    what = std::string("OpenGL ") + (version ? version : "?") + " (" + (renderer ? renderer : "?") +
           ")";
    SDL_GL_DeleteContext(c);
  } else {
    what = "no OpenGL context (" + std::string(SDL_GetError()) + ")";
  }
  SDL_DestroyWindow(w);
  return what;
}
#endif

// The context made is the one the renderer was written for.
bool contextFits() {
#ifdef GL_API_ES
  return true;  // SDL made WebGL 2 as asked, or no context at all
#else
  return epoxy_is_desktop_gl() && epoxy_gl_version() >= 33;
#endif
}

}  // namespace

bool openGlWindow(const char* title, int width, int height, bool vsync, GlWindow& out,
                  std::string& error, bool& noDisplay) {
  noDisplay = false;
  {
    coreAttributes();
    SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!w) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      noDisplay = true;
      return false;
    }
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (c && contextFits()) {
      out.window = w;
      out.context = c;
      // Adaptive sync first (a late frame tears instead of waiting a whole refresh), then plain.
      if (!vsync || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(vsync ? 1 : 0);
      return true;
    }
    if (c) SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
  }
#ifdef GL_API_ES
  error = "this browser cannot show the game: it needs WebGL 2, which is missing or turned off";
#else
  error = "the game needs an OpenGL 3.3 core profile context; the driver offers " + offered(title);
#endif
  return false;
}

}  // namespace platform
