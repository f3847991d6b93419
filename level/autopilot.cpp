// SPDX-License-Identifier: MIT
// The autopilot's frame: find the line, drive it through the player's inputs, let go at the
// finish and answer the level-end panels.
#include "level/autopilot.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "level/car_selection.h"
#include "level/game_play.h"
#include "level/hand_over.h"
#include "platform/engine/reflection.h"
#include "platform/physics/rigidbody.h"
#include "platform/track/track.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

using platform::CarController;

namespace {

// Gaining less than this (metres) along the track does not count as getting anywhere.
constexpr double kProgressStep = 5.0;
// Standing still this long (game seconds) while asking for throttle: the car is stuck against
// something, so it backs up for a moment with the wheel turned the other way.
constexpr double kStuckAfter = 2.0;
constexpr double kBackUpFor = 1.2;
constexpr float kStandingKmh = 2.0f;
// Where the scene has no track: how far apart the straight line's points are, how far it runs
// past the finish (or ahead, without one) before it asks the car to stop.
constexpr float kFallbackStep = 5.0f;
constexpr float kPastFinish = 50.0f;
constexpr float kStraightAhead = 200.0f;

bool shown(const platform::Handle<platform::SceneObject>& o) {
  const platform::SceneObject* s = o.get();
  return s && s->activeInHierarchy();
}

platform::Button* buttonInWorld(platform::World& world, std::string_view operation) {
  for (const auto& root : world.roots())
    if (platform::Button* b = platform::findButton(*root, operation)) return b;
  return nullptr;
}

glm::vec3 flat(glm::vec3 v, const glm::vec3& otherwise) {
  v.y = 0.0f;
  return glm::length(v) > 1e-3f ? glm::normalize(v) : otherwise;
}

}  // namespace

Autopilot* Autopilot::attachToPlayer(platform::World& world) {
  CarController* car = nullptr;
  if (const CarSelection* s = CarSelection::Instance.get()) car = s->myCar.get();
  if (!car || !car->object().activeInHierarchy()) {
    platform::SceneObject* tagged = world.findWithTag("Player");
    car = tagged ? tagged->getComponent<CarController>() : nullptr;
  }
  if (!car) return nullptr;
  if (auto* own = car->object().getComponent<Autopilot>()) return own;
  return &car->object().addComponent<Autopilot>();
}

const platform::TrackPath& Autopilot::path() const {
  // The running level's road: the first active track in the scene. Looked up again only when
  // the one found goes away.
  if (!track_ || !track_->isActiveAndEnabled()) {
    track_ = nullptr;
    world().forEachComponent([this](platform::Component& c) {
      auto* t = dynamic_cast<platform::Track*>(&c);
      if (!track_ && t && t->isActiveAndEnabled()) track_ = t;
    });
  }
  if (const platform::Track* t = track_.get(); t && t->path().length() > 0.0) return t->path();
  return fallback_;
}

void Autopilot::onStart() {
  follower_.lookAheadMin = lookAheadMin;
  follower_.lookAheadTime = lookAheadTime;
  follower_.searchWindow = searchWindow;
  follower_.brakeDecel = brakeDecel;
  progressAt_ = time().time;
}

void Autopilot::onZoneEntered(platform::SceneObject& other) {
  if (other.compareTag("Untagged")) return;
  zones_.push_back({other.tag(), time().time, follower_.distance()});
  if (other.compareTag("Finish")) finished_ = true;
}

bool Autopilot::drivingAllowed() const {
  // The intro holds the controls back; the car is the player's once they are shown.
  return drivingHandedOver();
}

double Autopilot::stalledFor() const {
  if (finished_ || !drivingAllowed()) return 0.0;
  return time().time - progressAt_;
}

void Autopilot::holdNitro(bool on) {
  if (on == nitroHeld_) return;
  // The nitro button a player touches; hidden (a zone took it away), it takes no press.
  platform::Button* b = buttonInWorld(world(), "NitroSpeed_Down");
  if (!b) return;
  if (on)
    b->pointerDown();
  else
    b->pointerUp(true);
  nitroHeld_ = on && b->pressed();
}

void Autopilot::buildFallbackPath(const CarController& car) {
  const glm::vec3 start = car.transform().position();
  const glm::vec3 ahead = flat(car.transform().forward(), {0, 0, 1});
  glm::vec3 dir = ahead;
  float length = kStraightAhead;
  if (const platform::SceneObject* finish = world().findWithTag("Finish")) {
    const glm::vec3 to = finish->transform().position() - start;
    dir = flat(to, ahead);
    length = glm::length(glm::vec2(to.x, to.z)) + kPastFinish;
  }
  fallback_.clear();
  const glm::vec3 up{0, 1, 0};
  for (float d = 0.0f;; d += kFallbackStep) {
    platform::TrackSample s;
    s.distance = std::min(d, length);
    s.position = start + dir * static_cast<float>(s.distance);
    s.forward = dir;
    s.up = up;
    s.right = glm::cross(up, dir);
    s.targetSpeed = s.distance >= length ? 0.0f : cruiseSpeed;
    fallback_.add(s);
    if (d >= length) break;
  }
}

platform::DriverView Autopilot::viewOf(const CarController& car) const {
  platform::DriverView v;
  const platform::Transform& t = car.transform();
  v.position = t.position();
  v.forward = t.forward();
  v.up = t.up();
  v.right = t.right();
  v.speed = car.forwardSpeed();
  // The kit narrows the steering lock with speed; the wanted wheel angle is divided by it.
  const float share = std::clamp(car.speed / std::max(car.topSpeed, 1.0f), 0.0f, 1.0f);
  v.steerLock = car.maxSteerAngle + (car.highSpeedSteerAngle - car.maxSteerAngle) * share;
  v.wheelBase = (car.frontAxle - car.rearAxle) * t.localScale().z;
  v.grounded = car.wheelsOnGround() > 0;
  v.allWheelsDown = car.wheelsOnGround() == 4;
  return v;
}

void Autopilot::drive(CarController& car) {
  const double now = time().time;
  const platform::Rigidbody* body = car.rigidbody();
  if (body && body->isKinematic) {
    // Held at a save point: no input until it is let go, then find the line again from there.
    car.clearKeyboardInput();
    holdNitro(false);
    follower_.reset();
    bestDistance_ = -1.0;
    progressAt_ = now;
    stuckSince_ = backUpUntil_ = -1.0;
    return;
  }
  if (path().empty() && fallback_.empty()) buildFallbackPath(car);
  const platform::DriverView view = viewOf(car);
  platform::DriveCommand c = follower_.drive(path(), view);
  if (follower_.distance() > bestDistance_ + kProgressStep || bestDistance_ < 0.0) {
    bestDistance_ = follower_.distance();
    progressAt_ = now;
  }
  float throttle = c.throttle;
  if (now < backUpUntil_) {
    throttle = -1.0f;
    c.brake = 0.0f;
    c.steer = -c.steer;
    c.nitro = false;
  } else if (c.throttle > 0.2f && std::abs(view.speed) < kStandingKmh) {
    if (stuckSince_ < 0.0) stuckSince_ = now;
    if (now - stuckSince_ > kStuckAfter) backUpUntil_ = now + kBackUpFor, stuckSince_ = -1.0;
  } else {
    stuckSince_ = -1.0;
  }
  car.setKeyboardInput(throttle, c.brake, c.steer);
  holdNitro(c.nitro);
}

void Autopilot::answerPanels() {
  const GamePlay* g = GamePlay::Instance.get();
  if (!g) return;
  const double now = time().time;
  if (!confirmed_ && shown(g->Level_CompleteRewardPannal)) {
    if (rewardShownAt_ < 0.0) rewardShownAt_ = now;
    if (now - rewardShownAt_ >= confirmDelay) {
      confirmed_ = true;
      if (auto* b = platform::findButton(*g->Level_CompleteRewardPannal.get(), "ClickOnConformed"))
        b->tap();
    }
  }
  if (pressNext && !nextPressed_ && shown(g->levelCompletePanel)) {
    if (completeShownAt_ < 0.0) completeShownAt_ = now;
    if (now - completeShownAt_ >= nextDelay) {
      nextPressed_ = true;
      if (auto* b = platform::findButton(*g->levelCompletePanel.get(), "Next")) b->tap();
    }
  }
}

void Autopilot::onUpdate() {
  CarController* car = object().getComponent<CarController>();
  if (!car || time().timeScale == 0.0) return;
  if (finished_) {
    // Over the line a player lets go: the finish's own brake takes the car.
    if (!handsOff_) {
      handsOff_ = true;
      car->clearKeyboardInput();
      holdNitro(false);
    }
    answerPanels();
    return;
  }
  if (!drivingAllowed()) {
    car->clearKeyboardInput();
    progressAt_ = time().time;
    return;
  }
  drive(*car);
}

void Autopilot::onDisable() {
  holdNitro(false);
  if (CarController* car = object().getComponent<CarController>()) car->clearKeyboardInput();
}

STUNTDRIVE_REFLECT(Autopilot) {
  r.field("lookAheadMin", &Autopilot::lookAheadMin);
  r.field("lookAheadTime", &Autopilot::lookAheadTime);
  r.field("searchWindow", &Autopilot::searchWindow);
  r.field("brakeDecel", &Autopilot::brakeDecel);
  r.field("cruiseSpeed", &Autopilot::cruiseSpeed);
  r.field("confirmDelay", &Autopilot::confirmDelay);
  r.field("nextDelay", &Autopilot::nextDelay);
  r.field("pressNext", &Autopilot::pressNext);
}
