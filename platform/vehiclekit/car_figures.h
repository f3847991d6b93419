// SPDX-License-Identifier: MIT
// What a car's handling values promise, worked out from them alone (no physics world): the
// figures a garage shows. The same force law the car controller drives with, less the body's
// drag, gives the time from a standstill to 80 km/h; the tyres' friction gives the grip.
#pragma once

namespace platform {

class CarController;

struct CarFigures {
  float topSpeed = 0.0f;  // km/h
  float zeroTo80 = 0.0f;  // seconds on the flat; 0 when the car never gets there
  float grip = 0.0f;      // the tyres' friction coefficient: the most sideways pull, in g
};

// `mass` in kg and `drag` (per second) are the car body's.
CarFigures carFigures(const CarController& car, float mass, float drag);

}  // namespace platform
