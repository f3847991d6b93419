// SPDX-License-Identifier: MIT
// Text as textures: each (text, pixel size) rendered once with SDL_ttf into a white-on-clear
// texture the UI tints. Texts that stop being drawn are dropped after a while, so a running
// timer does not pile up textures.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace platform::gl {

class TextCache {
 public:
  struct Texture {
    unsigned id = 0;
    int w = 0, h = 0;
    std::uint64_t lastUsed = 0;
  };

  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // False when no font was found; `fontProblem` then says why. The window does not open
  // without one: a menu with blank buttons is worse than a clear message.
  bool hasFont() const { return !fontFile_.empty(); }
  const std::string& fontProblem() const { return fontProblem_; }
  // The texture for the text at that pixel size, made now if need be; nullptr for an empty text.
  const Texture* get(const std::string& text, int pixels);
  // Call once per frame: forgets textures unused for a couple of seconds.
  void endFrame();
  std::size_t size() const { return textures_.size(); }

 private:
  struct Fonts;
  std::unique_ptr<Fonts> fonts_;
  std::string fontFile_;
  std::string fontProblem_;
  std::map<std::tuple<std::string, int>, Texture> textures_;
  std::uint64_t frame_ = 0;
};

}  // namespace platform::gl
