// SPDX-License-Identifier: MIT
// The real level scene with one level running, and a plain scripted driver for its road: steer
// at a point a little ahead on the centreline, hold the track's target speed with throttle and
// brake. It is deliberately simple, so a piece it cannot drive is a piece to fix.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "level/car_selection.h"
#include "level/player_script.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/track/track.h"
#include "platform/vehiclekit/car_controller.h"
#include "state/selection.h"
#include "tests/support/test_world.h"

namespace tracktest {

inline std::string levelRoot(int level) {
  char path[40];
  std::snprintf(path, sizeof path, "LevelSeletion/Level%02d", level);
  return path;
}

// Counts the tags of the zones its object enters.
class ZoneRecorder : public platform::Component {
 public:
  std::map<std::string, int> entered;
  void onZoneEntered(platform::SceneObject& other) override { ++entered[other.tag()]; }
};

struct LevelTrack {
  testing_support::TestWorld w;
  platform::Handle<platform::SceneObject> car;
  platform::CarController* controller = nullptr;
  ZoneRecorder* zones = nullptr;
  const platform::Track* track = nullptr;
  double along = 0.0;        // the driver's idea of where it is on the road
  float speedOffset = 0.0f;  // km/h the driver adds to the track's targets
  bool nitroOn_ = false;

  explicit LevelTrack(int level) {
    MainMenuSelection::levelNo = level;
    MainMenuSelection::carNumber = 1;
    // No intro: it holds the controls back, and these runs drive from the first frames.
    w.save().set("CameraChecking", 1);
    w.start(2);
    w.frames(1);
    track = w.at(levelRoot(level) + "/Track").getComponent<platform::Track>();
    car = &PlayerScript::Instance.get()->object();
    controller = car->getComponent<platform::CarController>();
    zones = &car->addComponent<ZoneRecorder>();
  }
  const platform::TrackPath& path() const { return track->path(); }
  // Still the same run: no crash zone entered, no reload.
  bool alive() const { return car && zones->entered.count("GameOver") == 0; }
  glm::vec3 pos() const { return car->transform().position(); }
  platform::Rigidbody& body() const { return *car->getComponent<platform::Rigidbody>(); }

  // Puts the car on the road at a distance, facing along it, moving at `kmh`.
  void placeAt(double distance, float kmh) {
    const platform::TrackSample s = path().at(distance);
    car->transform().setPosition(s.position + s.up * 0.8f);
    car->transform().setRotation(glm::quatLookAtLH(s.forward, s.up));
    w.frames(1);
    body().setVelocity(s.forward * (kmh / 3.6f));
    along = distance;
  }

  // One frame of the scripted driver; false once the run is over (a crash zone, a reload).
  bool drive() {
    if (!alive()) return false;
    const glm::vec3 p = pos();
    along = path().nearest(p, along, 25.0);
    const float v = std::max(0.0f, controller->speed);
    const platform::TrackSample aim = path().at(along + std::max(7.0, v / 3.6 * 0.7));
    const glm::vec3 to = aim.position - p;
    const glm::vec3 fwd = car->transform().forward(), right = car->transform().right();
    const float angle = std::atan2(glm::dot(to, right), glm::dot(to, fwd));
    const float steer = std::clamp(angle / 0.35f, -1.0f, 1.0f);
    const float target = path().at(along + v / 3.6 * 0.8).targetSpeed + speedOffset;
    const float throttle = v < target ? 1.0f : (v < target + 3.0f ? 0.3f : 0.0f);
    const float brake = v > target + 8.0f ? 1.0f : 0.0f;
    controller->setKeyboardInput(throttle, brake, steer);
    // Nitro as a player presses it: held where the track asks for it.
    const bool nitro = path().at(along + 2.0).nitro;
    if (nitro != nitroOn_)
      if (CarSelection* cs = CarSelection::Instance.get()) {
        nitro ? cs->NitroSpeed_Down() : cs->NitroSpeed_Up();
        nitroOn_ = nitro;
      }
    w.frames(1);
    return alive();
  }

  // Distance of the car from the centreline, across the road.
  float offRoad() const {
    const platform::TrackSample s = path().at(along);
    return std::abs(glm::dot(pos() - s.position, s.right));
  }
};

}  // namespace tracktest
