// SPDX-License-Identifier: MIT
// A driver for the player's car that uses only a player's inputs: the keyboard-style throttle,
// brake and steering, and the on-screen nitro button pressed as a finger would. It follows the
// running level's track centreline (without one, a straight line to the finish, or straight
// ahead), waits while the intro holds the controls back, finds its place again after the car
// is put back at a save point, and once over the finish lets go and confirms the reward panel
// as a player would, so the level counts as done. With `pressNext` it also goes on to the next
// level from the level-complete panel (the attract mode and the all-levels run).
//
// It records the zones the car enters, so a run can be told afterwards: the hazards, the
// half-way marker and the finish it met, when, and how far along the track. Zones that the
// car's own handlers take away at once (save points, pickups) stop the telling before it, as
// they stop every later handler; the level's own state says which of those were passed.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/track/path_follower.h"
#include "platform/track/track_path.h"
#include "platform/vehiclekit/car_controller.h"

namespace platform {
class Track;
}

class Autopilot : public platform::Behaviour {
 public:
  struct ZoneEntry {
    std::string tag;
    double time = 0.0;      // game clock
    double distance = 0.0;  // metres along the track
  };

  float lookAheadMin = 6.0f;
  float lookAheadTime = 0.5f;
  float searchWindow = 25.0f;
  float brakeDecel = 5.0f;
  float cruiseSpeed = 70.0f;  // km/h where the scene has no track to say
  float confirmDelay = 1.0f;  // game seconds a player looks at the reward panel
  float nextDelay = 3.0f;     // game seconds on the level-complete panel before Next
  bool pressNext = false;

  // Puts an autopilot on the player's car (the car CarSelection drives, else the active object
  // tagged "Player" that has a car controller) unless it has one; the car's autopilot, or
  // nullptr when there is no car yet.
  static Autopilot* attachToPlayer(platform::World& world);

  const std::vector<ZoneEntry>& zones() const { return zones_; }
  double distance() const { return follower_.distance(); }
  double trackLength() const { return path().length(); }
  bool finished() const { return finished_; }
  // Game seconds since the car last gained ground while it could drive.
  double stalledFor() const;
  const platform::TrackPath& path() const;

  void onZoneEntered(platform::SceneObject& other) override;

 protected:
  void onStart() override;
  void onUpdate() override;
  void onDisable() override;

 private:
  bool drivingAllowed() const;
  void drive(platform::CarController& car);
  void answerPanels();
  void holdNitro(bool on);
  void buildFallbackPath(const platform::CarController& car);
  platform::DriverView viewOf(const platform::CarController& car) const;

  platform::PathFollower follower_;
  platform::TrackPath fallback_;  // a straight line, where the scene has no track
  mutable platform::Handle<platform::Track> track_;
  std::vector<ZoneEntry> zones_;
  bool finished_ = false;
  bool handsOff_ = false;
  bool nitroHeld_ = false;
  bool confirmed_ = false;
  bool nextPressed_ = false;
  double rewardShownAt_ = -1.0;
  double completeShownAt_ = -1.0;
  double bestDistance_ = -1.0;
  double progressAt_ = 0.0;
  double stuckSince_ = -1.0;  // standing still while asking for throttle, since then
  double backUpUntil_ = -1.0;
};
