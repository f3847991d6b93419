// SPDX-License-Identifier: MIT
// A particle effect in the scene: the window draws it as billboards while its object is active
// in hierarchy and `emitting` is set; headless runs only keep it. The kind picks the look
// (colour, blending, growth, rise); the fields say how much and where.
//
// Particles leave from a point, or from anywhere in the box `area` (metres, centred on the
// object) for a fire over a hazard, and travel along `velocity` (metres per second, in the
// object's frame) spread by `spread` (a share of the speed, at random per particle). A burst
// emits all its particles once when the object becomes active (an explosion); the others
// emit `rate` per second for as long as they are on.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

class ParticleEmitter : public Component {
 public:
  enum class Kind { Nitro, Fire, Smoke, Spray, Explosion, Sparks, Dust };
  Kind kind = Kind::Fire;
  bool emitting = true;   // the vehicle kit switches tyre smoke with this
  float rate = 30.0f;     // particles per second (a burst's count is rate × lifetime)
  float lifetime = 1.0f;  // seconds
  float size = 0.5f;      // metres across at birth
  glm::vec3 velocity{0.0f, 1.5f, 0.0f};
  float spread = 0.3f;
  glm::vec3 area{0.0f};
  bool burst = false;

  // Game-clock seconds when it last became active (bursts and fade-ins count from here).
  double startedAt() const { return startedAt_; }
  // Starts it again from now, as if it had just become active: a burst bursts once more.
  void replay();

 protected:
  void onEnable() override;

 private:
  double startedAt_ = 0.0;
};

}  // namespace platform
