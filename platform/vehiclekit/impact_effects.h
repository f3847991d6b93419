// SPDX-License-Identifier: MIT
// What a player sees of a hard moment: dust thrown up where the car lands, as much as the
// landing was hard, and sparks where it strikes something solid (a rail, a wall) at speed.
// Rails are part of the road's own collider, so no new contact begins when the car hits one;
// a hit shows instead as speed along the ground lost in one step, far more than brakes or
// tyres can take away. The chase camera reads the last landing to dip with it.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/render/particle_emitter.h"
#include "platform/vehiclekit/landing_watch.h"

namespace platform {

class ImpactEffects : public Component {
 public:
  Handle<ParticleEmitter> landingDust;  // a burst, under the car
  Handle<ParticleEmitter> sparks;       // a burst, moved to where the car was struck
  float dustFrom = 4.0f;                // m/s downwards at touchdown: below, no dust
  float fullDustAt = 16.0f;             // m/s: the biggest cloud
  float dustCount = 70.0f;              // particles of the biggest cloud
  float hitFrom = 15.0f;                // km/h of speed along the ground lost in one step
  float fullHitAt = 50.0f;
  float sparkCount = 60.0f;

  // The last landing and hit, each as a share from 0 (just over its threshold) to 1 (full),
  // and how many there have been since the car appeared.
  float landingShare() const { return landingShare_; }
  int landings() const { return landings_; }
  float hitShare() const { return hitShare_; }
  int hits() const { return hits_; }

 protected:
  void onFixedStep() override;

 private:
  void landed(float fall);
  void struck(glm::vec3 lost);
  LandingWatch landing_;
  bool seen_ = false;
  glm::vec3 lastVelocity_{0.0f};
  glm::vec3 lastPosition_{0.0f};
  float landingShare_ = 0.0f, hitShare_ = 0.0f;
  int landings_ = 0, hits_ = 0;
};

}  // namespace platform
