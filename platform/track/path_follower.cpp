// SPDX-License-Identifier: MIT
// Pure pursuit on the centreline and a look-ahead speed plan.
#include "platform/track/path_follower.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kKmh = 3.6f;
// How far apart the speed plan reads the targets ahead (metres).
constexpr double kPlanStep = 2.0;
// Speed error (km/h) that asks for full throttle, and the throttle that holds a speed.
constexpr float kFullThrottleError = 6.0f;
constexpr float kHoldThrottle = 0.3f;
// Over the wanted speed by this much (km/h) before braking, and the error for full braking.
constexpr float kBrakeSlack = 3.0f;
constexpr float kFullBrakeError = 15.0f;
// A road normal this far from world up (its y below this) is a loop or a steep wall: braking
// there drops the car, so the plan only lifts off.
constexpr float kSteepUp = 0.3f;
// Where a road's normal stands at least this near to world up, turns are held by grip and bank.
constexpr float kLevelUp = 0.5f;
// How far ahead (metres) of a loop's rise its speed is held closely, the throttle that holds
// it, and the shortfall (km/h) that asks for full throttle there.
constexpr double kLoopLook = 10.0;
constexpr float kLoopHoldThrottle = 0.6f;
constexpr float kLoopFullError = 2.0f;
// The stretch (metres) over which the road's turn is measured.
constexpr double kCurveSpan = 4.0;
constexpr float kG = 9.81f;
// Turning round: begun facing further from the road's way than this (cosine) below this speed
// (km/h), ended once facing within kFacingAgain; the throttle it uses, and how near the edge
// (metres) going on forwards is given up for backing up.
constexpr float kTurnRoundFacing = -0.2f;
constexpr float kTurnRoundSpeed = 12.0f;
constexpr float kFacingAgain = 0.7f;
constexpr float kTurnRoundThrottle = 0.5f;
constexpr float kEdgeRoom = 3.0f;
// A wanted speed below this (km/h) is a stop.
constexpr float kStopped = 1.0f;

}  // namespace

void PathFollower::locate(const TrackPath& path, const glm::vec3& position) {
  const bool jumped = glm::length(position - last_) > putBackJump;
  if (!placed_ || jumped)
    distance_ = path.nearest(position);
  else
    distance_ = path.nearest(position, distance_, searchWindow);
  placed_ = true;
  last_ = position;
}

float PathFollower::targetAt(const TrackPath& path, double distance) const {
  const TrackSample here = path.at(distance, plan_);
  const float target = here.targetSpeed / kKmh;
  // A loop or a steep wall turns the road about its own side; the grip limit is for turns
  // about the road's normal, on a road that is about level.
  if (here.up.y < kLevelUp) return target;
  const glm::vec3 next = path.at(distance + kCurveSpan, plan_).forward;
  const float turn = std::abs(glm::dot(glm::cross(here.forward, next), here.up));
  const float curvature = std::asin(std::min(turn, 1.0f)) / static_cast<float>(kCurveSpan);
  if (curvature < 1e-4f) return target;
  // Banked turns hold more: the bank carries part of the car's weight into the turn.
  const float bank = std::tan(std::acos(std::clamp(here.up.y, 0.0f, 1.0f)));
  const float hold = (grip + bank) / std::max(0.2f, 1.0f - grip * bank);
  return std::min(target, std::sqrt(kG * hold / curvature));
}

double PathFollower::loopFoot(const TrackPath& path, double within) const {
  for (double s = 0.0; s <= within; s += kPlanStep)
    if (path.at(distance_ + s, plan_).up.y < kLevelUp) return s;
  return -1.0;
}

float PathFollower::speedFor(const TrackPath& path, float speedNow) const {
  const float a = brakeDecel;
  const float v = std::max(speedNow, 0.0f) / kKmh;
  const double horizon = v * v / (2.0f * a) + lookAheadMin;
  float allowed = targetAt(path, distance_);
  for (double s = kPlanStep; s <= horizon; s += kPlanStep) {
    const float target = targetAt(path, distance_ + s);
    allowed = std::min(allowed, std::sqrt(target * target + 2.0f * a * static_cast<float>(s)));
  }
  return allowed * kKmh;
}

float PathFollower::steerFor(const TrackPath& path, const DriverView& car) const {
  const float ahead = lookAheadMin + lookAheadTime * std::max(car.speed, 0.0f) / kKmh;
  // Past the end the line goes on straight, so a car running out over the finish keeps its
  // heading instead of turning back to the last point.
  const double want = distance_ + ahead;
  const TrackSample end = path.at(want, near_);
  const float beyond = static_cast<float>(std::max(0.0, want - path.length()));
  const glm::vec3 to = end.position + end.forward * beyond - car.position;
  const float x = glm::dot(to, car.right);
  const float z = glm::dot(to, car.forward);
  // A point beside or behind the car: turn fully towards it.
  if (z <= 0.1f) return x >= 0.0f ? 1.0f : -1.0f;
  // The arc through the goal point: its sideways offset over the square of its distance (the
  // whole distance: up a loop the goal lies above the car as much as ahead of it).
  const float curvature = 2.0f * x / glm::dot(to, to);
  const float angle = glm::degrees(std::atan(car.wheelBase * curvature));
  return std::clamp(angle / std::max(car.steerLock, 1.0f), -1.0f, 1.0f);
}

bool PathFollower::turnRound(const TrackSample& here, const DriverView& car, DriveCommand& c) {
  const float facing = glm::dot(car.forward, here.forward);
  if (!turning_ && facing < kTurnRoundFacing && std::abs(car.speed) < kTurnRoundSpeed)
    turning_ = true;
  if (turning_ && facing > kFacingAgain) turning_ = false;
  if (!turning_ || !car.grounded) return turning_;
  // Forwards the wheel turns the nose towards the road's way; backwards it turns the other way.
  const float side = glm::dot(here.forward, car.right) >= 0.0f ? 1.0f : -1.0f;
  const glm::vec3 off = car.position - here.position;
  const float lateral = glm::dot(off, here.right);
  const float heading = glm::dot(car.forward, here.right);
  const bool edgeAhead = std::abs(lateral) > here.halfWidth - kEdgeRoom && heading * lateral > 0.0f;
  c.throttle = edgeAhead ? -kTurnRoundThrottle : kTurnRoundThrottle;
  c.brake = 0.0f;
  c.steer = edgeAhead ? -side : side;
  c.nitro = false;
  return true;
}

DriveCommand PathFollower::drive(const TrackPath& path, const DriverView& car) {
  DriveCommand c;
  if (path.empty()) return c;
  locate(path, car.position);
  const TrackSample here = path.at(distance_, near_);
  if (turnRound(here, car, c)) return c;
  wanted_ = speedFor(path, car.speed);
  const float error = wanted_ - car.speed;
  if (wanted_ < kStopped) {
    // The line asks the car to stand: hold it on the brake, as a driver at a halt would.
    c.brake = 1.0f;
  } else if (error > -kBrakeSlack)
    c.throttle = std::clamp(kHoldThrottle + error / kFullThrottleError, 0.0f, 1.0f);
  const bool steep = here.up.y < kSteepUp;
  if (error < -kBrakeSlack && car.grounded && !steep)
    c.brake = std::clamp((-error - kBrakeSlack) / kFullBrakeError, 0.1f, 1.0f);
  // Round a loop the speed is held closely, with no brake: the loop is shaped for a car at its
  // speed all the way round, and the climb takes speed faster than a gentle hold puts it back.
  if (loopFoot(path, kLoopLook) >= 0.0) {
    c.brake = 0.0f;
    c.throttle =
        std::clamp(kLoopHoldThrottle + (here.targetSpeed - car.speed) / kLoopFullError, 0.0f, 1.0f);
  }
  c.nitro = here.nitro;
  // From take-off until all four wheels are back on the road, neither pedal nor wheel: the car
  // comes down tail first, often on one wheel, and a driven or turned wheel alone on the road
  // slews it round. Over a hole the wheel stays straight too.
  if (!car.grounded) landing_ = true;
  if (car.allWheelsDown) landing_ = false;
  if (landing_) {
    c.throttle = c.brake = 0.0f;
    return c;
  }
  if (car.grounded && !here.gap) c.steer = steerFor(path, car);
  return c;
}

}  // namespace platform
