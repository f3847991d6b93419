// SPDX-License-Identifier: MIT
// How a scene is lit: the sun, the ambient light from the sky and the ground, and the fog.
#pragma once

#include <glm/glm.hpp>

namespace platform {

// The light of a scene, as a scene file may set it on its Sky; the defaults are the game's look,
// and a scene without a Sky is lit by them too.
struct SkyLight {
  glm::vec3 sunDirection{0.4f, 0.8f, -0.45f};  // towards the sun, before the sky material turns it
  glm::vec3 sunColor{1.0f, 0.96f, 0.9f};
  // Above 1 so that a face turned to the sun comes out about the colour the scene gave it; one
  // turned away keeps the ambient light, a third of it or so.
  float sunIntensity = 1.3f;
  glm::vec3 ambientSky{0.5f, 0.6f, 0.8f};  // blended half and half with the horizon's colour
  float ambientSkyStrength = 0.5f;
  glm::vec3 ambientGround{0.14f, 0.133f, 0.112f};
  float fogDensity = 1.0f / 700.0f;  // per metre; the fog takes the horizon's colour
};

// What a themed sky paints over its material: its colours, how cloudy it is, and what stands
// on the horizon far beyond the level (a silhouette drawn in the sky itself, so it costs no
// geometry). Colours with alpha 0 leave the material's say.
struct SkyLook {
  glm::vec4 horizonColor{0.0f};  // alpha 0: the sky material's colour
  glm::vec4 zenithColor{0.0f};   // alpha 0: a deeper shade of the horizon
  float cloudCover = 0.5f;       // 0 clear .. 1 overcast
  glm::vec4 cloudColor{1.0f, 1.0f, 1.0f, 1.0f};
  enum class Far { None, Hills, Mesas, Peaks, Skyline };
  Far farShape = Far::None;
  glm::vec4 farColor{0.4f, 0.45f, 0.5f, 1.0f};
  float farHeight = 0.06f;  // the silhouette's highest point, as the sine of its elevation
};

}  // namespace platform
