// SPDX-License-Identifier: MIT
// The pad's rumble for crashes, fires and hard landings.
#include "platform/vehiclekit/impact_rumble.h"

#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehiclekit/car_controller.h"

namespace platform {

// Turns two kinds of event into rumble requests: entering a zone whose tag matches, and touching
// down after a fast enough fall. Both go through shake, which does nothing when the world has no
// input state.
void ImpactRumble::shake(float low, float high, double seconds) {
  if (InputState* in = world().services().input) in->rumble({low, high, seconds});
}

void ImpactRumble::onZoneEntered(SceneObject& other) {
  if (!crashTag.empty() && other.compareTag(crashTag)) shake(1.0f, 0.6f, 0.5);
  if (!fireTag.empty() && other.compareTag(fireTag)) shake(0.7f, 1.0f, 0.8);
}

void ImpactRumble::onFixedStep() {
  const CarController* car = object().getComponent<CarController>();
  Rigidbody* body = car ? car->rigidbody() : nullptr;
  if (!body || !car->hasVehicle()) return;
  const float fall = landing_.touchdown(car->wheelsOnGround() > 0, body->velocity().y);
  // At hardLanding 6, a 6 m/s fall gives a low strength of 0.5, and 12 or more gives 1. Without
  // the test above zero, a hardLanding of 0 would shake on every step.
  if (fall > 0.0f && fall >= hardLanding)
    shake(std::min(1.0f, fall / (2.0f * hardLanding)), 0.3f, 0.25);
}

STUNTDRIVE_REFLECT(ImpactRumble) {
  r.field("crashTag", &ImpactRumble::crashTag);
  r.field("fireTag", &ImpactRumble::fireTag);
  r.field("hardLanding", &ImpactRumble::hardLanding);
}

}  // namespace platform
