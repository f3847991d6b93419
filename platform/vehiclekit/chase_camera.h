// SPDX-License-Identifier: MIT
// The vehicle kit's chase camera: follows a car from behind and above, widening its field of
// view with speed between `minFov` and `maxFov`. In a loop, on a steep wall or upside down,
// "above" is the car's roof side rather than the sky's; it never stands behind the road or any
// other still, solid surface that would hide the car (headless too: it is the same camera).
//
// The finish view: while `finishView` is set, every change of the car's drive direction swings
// the orbit to 140 degrees about the car; without it such a change puts the orbit back to 0.
// Disabled, it stays where it is.
//
// A landing the car's impact effects report dips the camera, as deep as the landing was hard,
// and springs it back within about half a second. On rough ground (grass) the view trembles,
// the more the faster the car goes.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/vehiclekit/car_controller.h"

namespace platform {

class ChaseCamera : public Component {
 public:
  Handle<CarController> playerCar;  // the car followed
  float minFov = 50.0f;             // degrees, standing still
  float maxFov = 70.0f;             // degrees, at `fullFovSpeed` and above
  float fullFovSpeed = 150.0f;      // km/h
  float distance = 6.5f;
  float height = 2.2f;
  float lookHeight = 1.0f;
  float followRate = 6.0f;  // how quickly it closes on its place, per second
  bool finishView = false;
  float orbit = 0.0f;        // degrees about the car's up axis, 0 behind it
  float landingDip = 0.6f;   // metres the hardest landing lowers the camera
  float roughShake = 0.05f;  // metres the point looked at trembles on rough ground at speed

  // Metres the camera is lowered now by the last landing (0 at rest).
  float dip() const { return -dip_; }
  // Metres the point looked at is off now for rough ground (0 on tarmac).
  float shake() const { return shake_; }

  // The field of view for the followed car's current speed.
  float fieldOfView() const;

 protected:
  void onLateUpdate() override;

 private:
  bool seenDirection_ = false;
  CarController::Direction lastDirection_ = CarController::Direction::Forward;
  bool placed_ = false;
  int landingsSeen_ = -1;
  float dip_ = 0.0f, dipDepth_ = 0.0f, sinceLanding_ = 0.0f, shake_ = 0.0f;
  void followLandings(const CarController& car, float dt);
};

}  // namespace platform
