// SPDX-License-Identifier: MIT
// Reading tricks off the car's samples.
#include "level/stunt_tricks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318530718f;
// The roof lower than this while on the wheels is upside down: only a loop's top does that.
constexpr float kUpsideDown = -0.5f;
// Level again: a steep stretch ends when the roof points this close to the sky.
constexpr float kLevelAgain = 0.94f;  // about 20 degrees
// A car that has come to rest off its wheels, lying on its side or roof, was no jump.
constexpr float kRestSpeed = 8.0f;  // km/h
constexpr float kLying = 0.3f;
// Off the road this long, a steep stretch was flown off, not ridden.
constexpr float kFlownOff = 1.0f;
// A blade's pass ends this much further out than it begins, so a car that runs along the edge
// of the near distance is not counted twice.
constexpr float kLeaveSlack = 1.0f;

int wholeTurns(float radians) {
  return static_cast<int>(std::floor((std::abs(radians) + StuntTricks::kTurnSlack) / kTwoPi));
}

// The rotation from one pose to the next in the car's own frame, as a rotation vector.
glm::vec3 localTurn(const glm::quat& from, const glm::quat& to) {
  glm::quat d = glm::conjugate(from) * to;
  if (d.w < 0.0f) d = -d;  // the short way round
  const float s = std::sqrt(std::max(0.0f, 1.0f - d.w * d.w));
  if (s < 1e-6f) return glm::vec3(0.0f);
  const float angle = 2.0f * std::acos(std::clamp(d.w, -1.0f, 1.0f));
  return glm::vec3(d.x, d.y, d.z) / s * angle;
}

}  // namespace

float distanceToSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

std::vector<Trick> StuntTricks::step(const CarSample& s) {
  std::vector<Trick> out;
  crashed_ = false;
  if (placed_ && glm::length(s.position - lastPos_) > kPutBackMetres) reset();
  if (placed_) {
    const glm::vec3 up = s.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 right = s.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    stepAir(s, up, out);
    stepSteep(s, up, right, out);
    stepBlades(s, out);
  }
  placed_ = true;
  lastPos_ = s.position;
  lastRot_ = s.rotation;
  return out;
}

void StuntTricks::stepAir(const CarSample& s, const glm::vec3& up, std::vector<Trick>& out) {
  if (s.wheelsDown == 0) {
    if (!airborne_) {
      airborne_ = true;
      spoiled_ = false;
      air_ = pitch_ = roll_ = 0.0f;
    }
    air_ += s.dt;
    const glm::vec3 turn = localTurn(lastRot_, s.rotation);
    pitch_ += turn.x;
    roll_ += turn.z;
    // Lying still on its roof or side: the wheels may never touch again, and if the car tips
    // back onto them that was a crash, not a landing.
    if (!spoiled_ && std::abs(s.speed) < kRestSpeed && up.y < kLying) {
      spoiled_ = true;
      crashed_ = true;
    }
    return;
  }
  if (!airborne_) return;
  airborne_ = false;
  // On a steep stretch the roof may point anywhere and the car is still on its wheels.
  const bool upright = steep_ || up.y > kLying;
  if (spoiled_) return;
  if (!upright) {
    crashed_ = true;
    return;
  }
  if (air_ >= kMinAirtime)
    out.push_back({TrickKind::Airtime, 1, air_,
                   static_cast<std::int32_t>(std::lround(air_ * kAirPointsPerSecond))});
  if (const int flips = wholeTurns(pitch_); flips > 0)
    out.push_back({TrickKind::Flip, flips, air_, kFlipPoints * flips});
  if (const int rolls = wholeTurns(roll_); rolls > 0)
    out.push_back({TrickKind::BarrelRoll, rolls, air_, kRollPoints * rolls});
}

void StuntTricks::stepSteep(const CarSample& s, const glm::vec3& up, const glm::vec3& right,
                            std::vector<Trick>& out) {
  const bool onRoad = s.wheelsDown > 0;
  const float leanUp = std::cos(glm::radians(kWallRoll));
  if (!steep_) {
    if (!onRoad || up.y >= leanUp) return;
    steep_ = true;
    minUp_ = up.y;
    leanTime_ = gap_ = worstGap_ = 0.0f;
    return;
  }
  if (!onRoad) {
    gap_ += s.dt;
    worstGap_ = std::max(worstGap_, gap_);
    if (gap_ > kFlownOff) steep_ = false;
    return;
  }
  gap_ = 0.0f;
  minUp_ = std::min(minUp_, up.y);
  if (std::abs(right.y) > std::sin(glm::radians(kWallRoll))) leanTime_ += s.dt;
  if (up.y < kLevelAgain) return;
  steep_ = false;
  if (worstGap_ > kCleanAirGap) return;
  if (minUp_ < kUpsideDown)
    out.push_back({TrickKind::Loop, 1, 0.0f, kLoopPoints});
  else if (leanTime_ >= kWallSeconds)
    out.push_back({TrickKind::Wall, 1, leanTime_, kWallPoints});
}

void StuntTricks::stepBlades(const CarSample& s, std::vector<Trick>& out) {
  for (const BladeSight& b : s.blades) {
    const float d = distanceToSegment(s.position, b.a, b.b);
    Pass& p = passes_[b.id];
    if (d < kNearMetres) {
      p.near = true;
      if (std::abs(s.speed) >= kNearSpeed) p.fast = true;
    } else if (d > kNearMetres + kLeaveSlack && p.near) {
      if (!p.touched && p.fast) out.push_back({TrickKind::NearMiss, 1, 0.0f, kNearMissPoints});
      p = Pass{};
    }
  }
}

void StuntTricks::touched(std::uint32_t blade) {
  // Struck is near, whatever the car's centre says: the pass ends when it gets clear.
  Pass& p = passes_[blade];
  p.near = p.touched = true;
}

void StuntTricks::reset() {
  placed_ = airborne_ = steep_ = spoiled_ = crashed_ = false;
  passes_.clear();
}
