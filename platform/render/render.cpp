// SPDX-License-Identifier: MIT
// Scene fields of the render components.
#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/render/animation_player.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sky.h"

namespace platform {

// Binds scene field names to members of the render components, and holds the two ParticleEmitter
// methods that read the world's clock. Each block pairs strings with members, adding a name table
// where the value is one of a set. A class must also be listed in registerRenderClasses before a
// scene can name it.
STUNTDRIVE_REFLECT(MeshRenderer) {
  // The numbers are positions in Shape, so an enumerator inserted midway shifts the later ones and
  // this table must follow. Value 5, Triangles, has no name because its mesh is made by code.
  r.field("shape", &MeshRenderer::shape)
      .names({{"box", 0},
              {"ramp", 1},
              {"cylinder", 2},
              {"sphere", 3},
              {"plane", 4},
              {"carBody", 6},
              {"carCabin", 7},
              {"wheel", 8},
              {"carBodyWedge", 9},
              {"carBodyBoxy", 10},
              {"carCabinFastback", 11},
              {"carCabinHatch", 12},
              {"bevelBox", 13},
              {"treeRound", 14},
              {"treePine", 15},
              {"bush", 16},
              {"rock", 17},
              {"cactus", 18},
              {"building", 19},
              {"fence", 20},
              {"lampPost", 21},
              {"grandstand", 22},
              {"arrowBoard", 23},
              {"banner", 24}});
  r.field("size", &MeshRenderer::size);
  r.field("color", &MeshRenderer::color);
  // Once material() has made the renderer's own copy, drawnMaterial returns that and this handle
  // no longer affects the drawing.
  r.field("material", &MeshRenderer::sharedMaterial);
  r.field("texture", &MeshRenderer::texture);
  r.field("tint", &MeshRenderer::tint);
  r.field("emission", &MeshRenderer::emission);
}

STUNTDRIVE_REFLECT(Camera) {
  r.field("fieldOfView", &Camera::fieldOfView);
  r.field("nearClip", &Camera::nearClip);
  r.field("farClip", &Camera::farClip);
  r.field("depth", &Camera::depth);
  r.field("clearColor", &Camera::clearColor);
}

// These members are inherited from MaterialState; its private lists of other named values are
// filled through the setters instead.
STUNTDRIVE_REFLECT(Material) {
  r.field("color", &Material::color);
  r.field("texture", &Material::texture);
  r.field("textureOffset", &Material::textureOffset);
  r.field("textureScale", &Material::textureScale);
}

void ParticleEmitter::onEnable() { startedAt_ = world().time().time; }
// Only the start time moves; emitting stays as it was. Started at 10 s and replayed at 12 s, the
// effect is 0.5 s old at 12.5 s, not 2.5 s.
void ParticleEmitter::replay() { startedAt_ = world().time().time; }

STUNTDRIVE_REFLECT(ParticleEmitter) {
  r.field("kind", &ParticleEmitter::kind)
      .names({{"nitro", 0},
              {"fire", 1},
              {"smoke", 2},
              {"spray", 3},
              {"explosion", 4},
              {"sparks", 5},
              {"dust", 6}});
  r.field("emitting", &ParticleEmitter::emitting);
  // emitBillboards rounds rate × lifetime and clamps it to 1..96: 30 × 1 gives 30 particles, 200 ×
  // 1 gives 96.
  r.field("rate", &ParticleEmitter::rate);
  r.field("lifetime", &ParticleEmitter::lifetime);
  r.field("size", &ParticleEmitter::size);
  r.field("velocity", &ParticleEmitter::velocity);
  // A burst ignores this: its directions are random, and only the length of velocity counts.
  r.field("spread", &ParticleEmitter::spread);
  r.field("area", &ParticleEmitter::area);
  r.field("burst", &ParticleEmitter::burst);
}

STUNTDRIVE_REFLECT(Sky) {
  r.field("material", &Sky::material);
  r.field("sunDirection", &Sky::sunDirection);
  r.field("sunColor", &Sky::sunColor);
  r.field("sunIntensity", &Sky::sunIntensity);
  r.field("ambientSky", &Sky::ambientSky);
  r.field("ambientSkyStrength", &Sky::ambientSkyStrength);
  r.field("ambientGround", &Sky::ambientGround);
  r.field("fogDensity", &Sky::fogDensity);
  r.field("horizonColor", &Sky::horizonColor);
  r.field("zenithColor", &Sky::zenithColor);
  r.field("cloudCover", &Sky::cloudCover);
  r.field("cloudColor", &Sky::cloudColor);
  // The scene's name for this field is shorter than the member's, farShape.
  r.field("far", &Sky::farShape)
      .names({{"none", 0}, {"hills", 1}, {"mesas", 2}, {"peaks", 3}, {"skyline", 4}});
  r.field("farColor", &Sky::farColor);
  r.field("farHeight", &Sky::farHeight);
}

STUNTDRIVE_REFLECT(AnimationPlayer) {
  r.field("times", &AnimationPlayer::times);
  r.field("positions", &AnimationPlayer::positions);
  r.field("rotations", &AnimationPlayer::rotations);
  r.field("loop", &AnimationPlayer::loop);
  r.field("speed", &AnimationPlayer::speed);
}

}  // namespace platform
