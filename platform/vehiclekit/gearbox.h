// SPDX-License-Identifier: MIT
// The engine speed a car's sound follows: from the wheels' speed through a simple automatic
// gearbox. It shifts up near the top of each gear (the engine speed drops, with a short lift of
// the throttle) and down when the engine would lug; at a standstill the clutch slips, so the
// engine idles or, with throttle, holds a launch speed; in the air the engine revs freely.
#pragma once

#include <vector>

namespace platform {

struct GearboxSettings {
  float idleRpm = 900.0f;
  float launchRpm = 3200.0f;
  float upshiftRpm = 6200.0f;
  float downshiftRpm = 2800.0f;
  float redlineRpm = 6800.0f;
  std::vector<float> ratios = {3.4f, 2.05f, 1.42f, 1.05f, 0.75f, 0.52f};
  float finalDrive = 8.2f;
  float shiftSeconds = 0.15f;
};

struct Gearbox {
  GearboxSettings settings;
  float wheelRadius = 0.36f;  // m

  int gear = 0;  // index into ratios
  float rpm = 900.0f;
  float shiftLeft = 0.0f;  // seconds of the current upshift still to go

  // One frame: `kmh` the car's speed along its length (either sign), `throttle` 0..1.
  void update(float dt, float kmh, float throttle, bool grounded);
  // The engine speed the wheels turn in gear `g` at `kmh`.
  float rpmInGear(int g, float kmh) const;
  bool shifting() const { return shiftLeft > 0.0f; }
};

}  // namespace platform
