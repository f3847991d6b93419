// SPDX-License-Identifier: MIT
// The game's textures, made from numbers at start-up (no image files): square RGBA8 pictures,
// tiling seamlessly. They are detail laid over a mesh's own colour: 0.5 keeps the colour,
// darker values darken it, brighter ones brighten it (lane paint on a grey road). Each knows how it
// is laid on a surface: `across` fits the texture once across the face's width (a road's lane
// marks), else it repeats every `tileMetres`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProceduralTexture {
  std::string name;
  float tileMetres = 4.0f;
  bool across = false;
  std::vector<std::uint8_t> rgba;  // size × size × 4, top row first
};

constexpr int kTextureSize = 128;

// asphalt, kerb, grass, checker, metal, water, sky (clouds: white with coverage in alpha),
// tarmac (asphalt without lane marks), stripes (hazard paint), planks (a crate's boards).
std::vector<ProceduralTexture> makeProceduralTextures();
// The layer of that name in makeProceduralTextures(), or -1.
int proceduralTextureIndex(std::string_view name);

}  // namespace platform
