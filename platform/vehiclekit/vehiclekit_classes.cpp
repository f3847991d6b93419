// SPDX-License-Identifier: MIT
// Every class of the car and its controls that a scene may name, in one list: a class left out is
// one the scene loader does not know, and says so.
#include "platform/vehiclekit/vehiclekit_classes.h"

#include "platform/engine/reflection.h"

namespace platform {

void registerVehiclekitClasses() {
  STUNTDRIVE_REGISTER(CarController);
  STUNTDRIVE_REGISTER(ChaseCamera);
  STUNTDRIVE_REGISTER(EngineSound);
  STUNTDRIVE_REGISTER(ImpactEffects);
  STUNTDRIVE_REGISTER(ImpactRumble);
  STUNTDRIVE_REGISTER(ButtonControl);
  STUNTDRIVE_REGISTER(SteeringWheel);
  STUNTDRIVE_REGISTER(DrivingButtons);
  STUNTDRIVE_REGISTER(Speedometer);
}

}  // namespace platform
