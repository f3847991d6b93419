// SPDX-License-Identifier: MIT
// Particle i of an emitter is born every 1/rate seconds; its random numbers come from its
// index, so a particle keeps its path through its whole life.
#include "platform/render/particle_billboards.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

float rnd(std::uint32_t seed, std::uint32_t i, std::uint32_t k) {
  std::uint32_t h = seed ^ (i * 0x9e3779b9u) ^ (k * 0x85ebca6bu);
  h = (h ^ (h >> 16)) * 0x7feb352du;
  h = (h ^ (h >> 15)) * 0x846ca68bu;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffffu) / 16777215.0f;
}

struct Look {
  glm::vec3 start, end;  // colour at birth and at death
  float alpha;
  float grow;  // size at death over size at birth
  float rise;  // m/s² upwards (buoyancy) or down (gravity)
};

Look lookOf(ParticleEmitter::Kind kind) {
  using K = ParticleEmitter::Kind;
  switch (kind) {
    case K::Nitro:
      return {{0.30f, 0.50f, 1.0f}, {1.0f, 0.40f, 0.06f}, 0.65f, 0.5f, 0.0f};
    case K::Fire:
      return {{1.0f, 0.85f, 0.35f}, {0.85f, 0.20f, 0.05f}, 0.85f, 0.5f, 2.0f};
    case K::Smoke:
      return {{0.80f, 0.80f, 0.80f}, {0.55f, 0.55f, 0.56f}, 0.45f, 3.0f, 0.6f};
    case K::Spray:
      return {{0.85f, 0.93f, 1.0f}, {0.70f, 0.85f, 1.0f}, 0.55f, 2.0f, -6.0f};
    case K::Explosion:
      return {{1.0f, 0.90f, 0.55f}, {0.60f, 0.15f, 0.05f}, 1.0f, 2.5f, 1.0f};
    case K::Sparks:  // small, white-hot to orange, falling
      return {{1.0f, 0.80f, 0.35f}, {1.0f, 0.30f, 0.0f}, 1.0f, 0.3f, -9.0f};
    case K::Dust:  // earth thrown up, spreading and settling
      return {{0.84f, 0.76f, 0.62f}, {0.72f, 0.66f, 0.56f}, 0.85f, 3.0f, -0.8f};
  }
  return {{1, 1, 1}, {1, 1, 1}, 1, 1, 0};
}

}  // namespace

bool additiveParticles(ParticleEmitter::Kind kind) {
  return kind != ParticleEmitter::Kind::Smoke && kind != ParticleEmitter::Kind::Spray &&
         kind != ParticleEmitter::Kind::Dust;
}

void emitBillboards(const DrawParticles& fx, std::vector<Billboard>& out) {
  const Look look = lookOf(fx.kind);
  const float life = fx.lifetime;
  const int count = std::clamp(static_cast<int>(fx.rate * life + 0.5f), 1, kMaxParticlesPerEmitter);
  const double age = fx.age;
  const glm::mat3 turn(fx.frame);
  const glm::vec3 origin(fx.frame[3]);
  const float speed = glm::length(fx.velocity);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t id = static_cast<std::uint32_t>(i);
    float t;  // this particle's age, seconds
    if (fx.burst) {
      t = static_cast<float>(age) - 0.05f * rnd(fx.seed, id, 9);
    } else {
      // Slot i is reborn every `life` seconds, staggered across the slots; none is born before
      // the emitter was.
      const double phase = static_cast<double>(i) / count * life;
      if (age < phase) continue;
      t = static_cast<float>(std::fmod(age - phase, static_cast<double>(life)));
    }
    if (t < 0.0f || t > life) continue;
    const float k = t / life;
    const glm::vec3 jitter(rnd(fx.seed, id, 1) - 0.5f, rnd(fx.seed, id, 2) - 0.5f,
                           rnd(fx.seed, id, 3) - 0.5f);
    glm::vec3 v = fx.velocity + jitter * (2.0f * fx.spread * std::max(speed, 1.0f));
    if (fx.burst)
      v = glm::normalize(jitter + glm::vec3(0, 0.3f, 0)) * speed * (0.5f + rnd(fx.seed, id, 4));
    const glm::vec3 from = glm::vec3(rnd(fx.seed, id, 5) - 0.5f, rnd(fx.seed, id, 6) - 0.5f,
                                     rnd(fx.seed, id, 7) - 0.5f) *
                           fx.area;
    const glm::vec3 local = from + v * t;
    Billboard b;
    b.position = origin + turn * local + glm::vec3(0, 0.5f * look.rise * t * t, 0);
    b.size = fx.size * glm::mix(1.0f, look.grow, k) * (0.8f + 0.4f * rnd(fx.seed, id, 8));
    const float fade = std::min(1.0f, k * 8.0f) * (1.0f - k);  // quick in, slow out
    const float a = look.alpha * fade;
    b.color = glm::vec4(glm::mix(look.start, look.end, k) * a, a);
    out.push_back(b);
  }
}

}  // namespace platform
