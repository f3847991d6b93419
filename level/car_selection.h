// SPDX-License-Identifier: MIT
// Turns the car chosen in the menu into the driven car, and answers the driving buttons: race
// and brake flags, nitro, the brake light and the camera button. The vehicle kit's car
// controller reads the three flags every frame through the drag rule it registers when it wakes.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/render/material.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/vehiclekit/chase_camera.h"

class CameraChange;

class CarSelection : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> car1, car2, car3, car4, car5, car6;
  platform::Handle<platform::ChaseCamera> myCam;
  platform::Handle<CameraChange> Cams_1, Cams_2, Cams_3, Cams_4, Cams_5, Cams_6;
  platform::Handle<platform::CarController> myCar;
  platform::Handle<platform::SceneObject> ParticalEffect;
  platform::Handle<platform::Material> car1_Blight;
  bool isGameStarted = false;
  bool isBrakePress = false;
  bool isRaceBtnPress = false;

  static inline platform::Handle<CarSelection> Instance;

  void CarSelect();
  void RacePressFun();
  void RaceReleaseFun();
  void brakePressFun();
  void brakeReleaseFun();
  void BrakesApplied();
  void BrakesbtnRelease();
  void NitroSpeed_Down();
  void NitroSpeed_Up();
  void CamChange();

  // The drag rule: the linear drag the flags ask for, or nothing when no row matches.
  static bool dragFor(const CarSelection& s, platform::CarController::Direction direction,
                      float speed, float& drag);

 protected:
  void onWake() override;
  void onStart() override;
};
