// SPDX-License-Identifier: MIT
// A driver model for a track's centreline: where along the track the car is, and the throttle,
// brake, steering and nitro that keep it on the line at the track's target speeds.
//
// Steering is pure pursuit: aim at a point on the centreline a look-ahead distance further on
// (longer at speed) and turn the front wheels onto the arc that meets it, measured in the car's
// own frame, so banks, walls and the upside-down top of a loop need no special case. Speed
// looks ahead too: it slows in time for the slowest stretch within braking distance, taking
// each stretch no faster than the track asks nor than the tyres' grip holds in its turn; round
// a loop it holds the loop's speed closely and never brakes. The distance along the track is
// searched near the last one, so a loop's other side or a road that passes below is never
// taken for the car's own; a car moved far in one frame (put back at a save point) is found
// afresh along the whole track. A car left facing back at walking pace turns round first.
// From leaving the road until all four wheels are back on it, the wheel is held straight and
// the throttle off: a car comes down tail first, often on one wheel, and a driven or turned
// wheel alone on the road spins it round.
#pragma once

#include <glm/glm.hpp>

#include "platform/track/track_path.h"

namespace platform {

// What a driver knows of its car this frame.
struct DriverView {
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  glm::vec3 right{1.0f, 0.0f, 0.0f};  // the side a positive steering input turns to
  float speed = 0.0f;                 // km/h along forward, negative when rolling back
  float steerLock = 30.0f;            // degrees the front wheels turn at full input, at this speed
  float wheelBase = 2.65f;            // metres between the axles
  bool grounded = true;               // some wheel touches the road
  bool allWheelsDown = true;          // every wheel touches the road
};

// A player's inputs: throttle -1..1 (below 0 backs up), brake 0..1, steer -1 (left) .. 1
// (right), nitro held.
struct DriveCommand {
  float throttle = 0.0f;
  float brake = 0.0f;
  float steer = 0.0f;
  bool nitro = false;
};

class PathFollower {
 public:
  float lookAheadMin = 6.0f;   // metres
  float lookAheadTime = 0.5f;  // seconds of travel added to the look-ahead
  float searchWindow = 25.0f;  // metres either side of the last distance
  float brakeDecel = 5.0f;     // m/s² planned when slowing for a slower stretch ahead
  float putBackJump = 12.0f;   // metres: a car moved further in one frame was put somewhere
  float grip = 0.9f;           // sideways grip (in g) a turn may ask of the tyres

  // Forget where the car was; the next drive() finds it along the whole track.
  void reset() { placed_ = landing_ = false; }
  DriveCommand drive(const TrackPath& path, const DriverView& car);

  // Metres along the track where the car was last found.
  double distance() const { return distance_; }
  // The speed the car is held to now (km/h), after looking ahead.
  float wantedSpeed() const { return wanted_; }

 private:
  void locate(const TrackPath& path, const glm::vec3& position);
  // The speed to take a distance at (m/s): the track's target, capped to what grip holds in
  // its turn.
  float targetAt(const TrackPath& path, double distance) const;
  float speedFor(const TrackPath& path, float speedNow) const;
  // Metres to the foot of a loop within `within` metres ahead (0 in one), or -1.
  double loopFoot(const TrackPath& path, double within) const;
  float steerFor(const TrackPath& path, const DriverView& car) const;
  // A car standing across or against the road (after a crash) turns round in a few moves,
  // backing up whenever going on forwards would take it over the edge. False once it faces
  // the road's way again.
  bool turnRound(const TrackSample& here, const DriverView& car, DriveCommand& c);

  bool placed_ = false;
  bool turning_ = false;
  bool landing_ = false;  // left the road, and not yet back on all four wheels
  double distance_ = 0.0;
  glm::vec3 last_{0.0f};
  float wanted_ = 0.0f;
  // Where along the path the last look-ups landed (sample indices): each frame's start from
  // there, a few samples away, instead of a search of the whole path per look-up.
  mutable std::size_t plan_ = 0;  // the speed plan's look-ahead
  mutable std::size_t near_ = 0;  // the car's own place and its steering goal
};

}  // namespace platform
