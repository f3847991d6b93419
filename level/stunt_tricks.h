// SPDX-License-Identifier: MIT
// Tricks read off the car's motion, one fixed step at a time: airtime, flips and barrel rolls
// landed on the wheels, a loop or a wall ridden through on the wheels, and a pass close by a
// turning blade that did not touch it. It knows nothing of the scene: what it is given is a
// sample of the car (pose, speed, wheels on the road) and the blades near it, so a made-up
// trajectory tests it as well as a drive does.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <span>
#include <vector>

enum class TrickKind { Airtime, Flip, BarrelRoll, Loop, Wall, NearMiss };

struct Trick {
  TrickKind kind = TrickKind::Airtime;
  int count = 1;         // flips or rolls in one jump; 1 for the others
  float seconds = 0.0f;  // airtime: time off the road
  std::int32_t points = 0;
};

// A turning blade as a segment in world space, named by an id that stays the same while it turns.
struct BladeSight {
  std::uint32_t id = 0;
  glm::vec3 a{0.0f}, b{0.0f};
};

struct CarSample {
  float dt = 0.02f;  // seconds since the previous sample
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float speed = 0.0f;  // km/h
  int wheelsDown = 4;  // of four
  std::span<const BladeSight> blades;
};

class StuntTricks {
 public:
  // Thresholds, in one place so a test can name them.
  static constexpr float kMinAirtime = 0.6f;  // seconds off the road before it counts
  static constexpr float kAirPointsPerSecond = 200.0f;
  static constexpr std::int32_t kFlipPoints = 500;
  static constexpr std::int32_t kRollPoints = 400;
  static constexpr std::int32_t kLoopPoints = 600;
  static constexpr std::int32_t kWallPoints = 300;
  static constexpr std::int32_t kNearMissPoints = 150;
  // A turn in the air counts from this short of a whole one: nobody lands exactly level.
  static constexpr float kTurnSlack = 1.0f;  // radians (about 57 degrees)
  static constexpr float kWallRoll = 35.0f;  // degrees of lean on the road that make a wall ride
  static constexpr float kWallSeconds = 1.0f;
  static constexpr float kNearMetres = 3.0f;      // car centre to blade
  static constexpr float kNearSpeed = 30.0f;      // km/h: creeping past a blade is no trick
  static constexpr float kCleanAirGap = 0.3f;     // seconds a loop or wall may leave the road
  static constexpr float kPutBackMetres = 12.0f;  // moved further in one step: put somewhere

  // Takes the next sample; the tricks it completed, in the order they happened.
  std::vector<Trick> step(const CarSample& s);
  // The car struck this blade: this pass by it is no near miss.
  void touched(std::uint32_t blade);
  // Whether the last step ended in a bad landing (on the roof or the side after a jump).
  bool crashed() const { return crashed_; }
  // The car was put somewhere else: nothing under way counts.
  void reset();

 private:
  void stepAir(const CarSample& s, const glm::vec3& up, std::vector<Trick>& out);
  void stepSteep(const CarSample& s, const glm::vec3& up, const glm::vec3& right,
                 std::vector<Trick>& out);
  void stepBlades(const CarSample& s, std::vector<Trick>& out);

  bool placed_ = false;
  glm::vec3 lastPos_{0.0f};
  glm::quat lastRot_{1.0f, 0.0f, 0.0f, 0.0f};
  bool crashed_ = false;

  // In the air.
  bool airborne_ = false;
  float air_ = 0.0f;
  float pitch_ = 0.0f, roll_ = 0.0f;  // radians turned about the car's own axes
  bool spoiled_ = false;              // came to rest off its wheels: no landing will count

  // On a steep stretch of road (a loop or a wall), from leaning well over until level again.
  bool steep_ = false;
  float minUp_ = 1.0f;     // the lowest the roof pointed (world up . car up)
  float leanTime_ = 0.0f;  // time leaning past kWallRoll on the wheels
  float gap_ = 0.0f;       // the current time off the road within the stretch
  float worstGap_ = 0.0f;

  struct Pass {
    bool near = false;
    bool touched = false;
    bool fast = false;
  };
  std::map<std::uint32_t, Pass> passes_;
};

// Distance from a point to a segment.
float distanceToSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b);
