// SPDX-License-Identifier: MIT
#include "platform/render/gl/gl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>

#include "platform/render/gl/font_file.h"
#include "platform/render/gl/gl_api.h"

namespace platform::gl {

// Turns strings into white textures through SDL_ttf, kept by text and pixel size. The constructor
// settles on a font file or leaves a reason why there is none; get() then opens one font per size
// on first use and uploads through the current GL context. A frame counter links the two halves:
// get() stamps what it hands out, and endFrame() advances the counter and evicts by age.
struct TextCache::Fonts {
  std::map<int, TTF_Font*> bySize;
  ~Fonts() {
    for (auto& [s, f] : bySize)
      if (f) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
  }
};

TextCache::TextCache() : fonts_(std::make_unique<Fonts>()) {
  if (TTF_Init() != 0) {
    fontProblem_ = std::string("the font library could not start: ") + TTF_GetError();
    return;
  }
  std::string file = findUiFont(fontProblem_);
  // Open once now: a file fontconfig names but SDL_ttf cannot read is no font either.
  if (TTF_Font* probe = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), 16)) {
    TTF_CloseFont(probe);
    fontFile_ = std::move(file);
  } else if (!file.empty()) {
    fontProblem_ = "no usable font: " + file + " cannot be read";
  }
}

TextCache::~TextCache() {
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
}

const TextCache::Texture* TextCache::get(const std::string& s, int pixels) {
  pixels = std::clamp(pixels, 6, 200);
  auto key = std::make_tuple(s, pixels);
  if (auto it = textures_.find(key); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  if (s.empty() || fontFile_.empty()) return nullptr;
  TTF_Font*& font = fonts_->bySize[pixels];
  if (!font) font = TTF_OpenFont(fontFile_.c_str(), pixels);
  if (!font) return nullptr;
  SDL_Surface* src = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
  if (!src) return nullptr;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(src);
  if (!rgba) return nullptr;
  Texture t;
  t.w = rgba->w;
  t.h = rgba->h;
  t.lastUsed = frame_;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Repeating would blend each glyph strip's edge with the opposite one: a hairline.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // SDL may pad its rows, so GL is told the row length in pixels: pitch counts bytes, four to a
  // pixel. It is set back to 0 afterwards because the setting belongs to the context and would
  // skew later uploads.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  SDL_FreeSurface(rgba);
  // Map nodes stay put when others are added, so this pointer holds until endFrame() drops the
  // entry.
  return &(textures_[key] = t);
}

void TextCache::endFrame() {
  ++frame_;
  // Below 256 textures nothing is dropped, however old. From there on, one last used at frame 100
  // survives frame 220 and goes at 221.
  if (textures_.size() < 256) return;
  for (auto it = textures_.begin(); it != textures_.end();)
    if (frame_ - it->second.lastUsed > 120) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
}

}  // namespace platform::gl
