// SPDX-License-Identifier: MIT
// Where an effect's particles are at an instant: a pure function of the emitter, its age and a
// per-particle random stream, so a frame can be drawn (and tested) without keeping particles
// from one frame to the next. The count is bounded per emitter (overdraw on software GL).
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/render/draw_list.h"

namespace platform {

struct Billboard {
  glm::vec3 position;  // world
  float size;          // metres across
  glm::vec4 color;     // sRGB, premultiplied by its alpha
};

constexpr int kMaxParticlesPerEmitter = 96;

// Appends the emitter's live particles at its age.
void emitBillboards(const DrawParticles& fx, std::vector<Billboard>& out);
// Whether the kind adds light (fire, nitro, explosion) rather than covering (smoke, spray).
bool additiveParticles(ParticleEmitter::Kind kind);

}  // namespace platform
