// SPDX-License-Identifier: MIT
// The replay: switching the level's flow off, playing the drive on a drawn car, the two
// cameras, and the keys.
#include "level/replay_playback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/app/app_services.h"
#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/input/input_state.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/replay/best_drive.h"
#include "platform/save/save_store.h"
#include "platform/vehiclekit/chase_camera.h"
#include "state/selection.h"

namespace {

// Plays a stored drive on the ghost's car, paced by one replay clock. When a replay is on, onWake
// loads the best run for the chosen level and car, switches the level's flow off and takes over
// car and camera. Each frame onUpdate reads the keys and advances the clock, then onLateUpdate
// poses the car at the clock's step and fraction and places the camera from that new pose. Outside
// a replay the way in is Watch, which sets the ReplaySelection flags and requests the level scene,
// where onWake reads them.
constexpr int kMenuScene = 1;
constexpr int kLevelScene = 2;
// Dragging 100 pixels turns the orbit by 30 degrees.
constexpr float kDragDegreesPerPixel = 0.3f;
constexpr std::int32_t kOverEveryCamera = 1000;
constexpr float kNearest = 3.0f, kFurthest = 60.0f;  // orbit distance, metres
constexpr float kLowest = -10.0f, kHighest = 85.0f;  // orbit pitch, degrees

// The recorded car is the run itself, not a ghost of it: drawn solid.
void makeSolid(platform::SceneObject& o) {
  if (auto* mesh = o.getComponent<platform::MeshRenderer>()) mesh->color.a = 1.0f;
  for (const auto& child : o.children()) makeSolid(*child);
}

}  // namespace

void ReplayPlayback::onWake() {
  Instance = this;
  // Kept per object, so the replay goes on as one until the scene is left even though Leave clears
  // the static flag.
  playing_ = ReplaySelection::on;
  if (platform::SceneObject* h = hud.get()) h->setActive(playing_);
  if (!playing_) return;
  std::string why;
  if (auto d = platform::bestDrive(save().runs(), MainMenuSelection::levelNo,
                                   MainMenuSelection::carNumber, why)) {
    drive_ = std::move(*d);
  } else {
    // Without a drive the replay still runs: the car is hidden and the camera is not placed, but
    // the keys work, so Leave remains available.
    log().line("replay: " + why);
  }
  // Built after the drive is moved in, because its length in samples is the clock's length.
  clock_ = platform::ReplayClock(static_cast<std::int64_t>(drive_.size()));
  // Before they wake: the intro, lives, timers and panels never start.
  for (const auto& o : flow)
    if (platform::SceneObject* s = o.get()) s->setActive(false);
  if (GhostCar* g = ghost.get()) {
    // The ghost's own script must not move the car as well; onLateUpdate poses it from here on.
    g->setEnabled(false);
    if (platform::SceneObject* c = g->car.get()) {
      makeSolid(*c);
      c->setActive(!drive_.empty());
    }
  }
  if (platform::SceneObject* cam = camera.get()) {
    // Two scripts placing one camera would fight, so the chase view is replaced by placeCamera.
    if (auto* chase = cam->getComponent<platform::ChaseCamera>()) chase->setEnabled(false);
    if (auto* c = cam->getComponent<platform::Camera>()) {
      c->setEnabled(true);
      c->depth = kOverEveryCamera;  // the start areas' intro cameras stay where they are
    }
  }
  showStatus();
}

void ReplayPlayback::Watch() {
  std::string why;
  // Checked before the load, so a level and car with no usable run stay on the current scene.
  if (!platform::bestDrive(save().runs(), MainMenuSelection::levelNo, MainMenuSelection::carNumber,
                           why)) {
    log().line("replay: " + why);
    return;
  }
  time().timeScale = 1.0;
  ReplaySelection::on = true;
  // Tells Leave to return to the menu; without it Leave quits the game.
  ReplaySelection::fromPanel = true;
  world().requestLoad(kLevelScene);
}

void ReplayPlayback::Pause() {
  clock_.togglePause();
  showStatus();
}
void ReplayPlayback::Step() {
  clock_.stepOnce();
  showStatus();
}
void ReplayPlayback::Faster() {
  clock_.faster();
  showStatus();
}
void ReplayPlayback::Slower() {
  clock_.slower();
  showStatus();
}
void ReplayPlayback::SwitchCamera() {
  orbiting_ = !orbiting_;
  // The orbit starts where the camera stands, so the switch is not a jump.
  platform::SceneObject* cam = camera.get();
  platform::SceneObject* c = ghost.get() ? ghost->car.get() : nullptr;
  // Before the first placement the camera's pose says nothing about the view, so the default orbit
  // angles are kept.
  if (orbiting_ && placed_ && cam && c) {
    const glm::vec3 d = cam->transform().position() - c->transform().position();
    const float length = glm::length(d);
    // With camera and car at the same point there is no direction, and the division by length
    // below would fail.
    if (length > 1e-3f) {
      orbitDistance_ = std::clamp(length, kNearest, kFurthest);
      // The inverse of the orbit formula in placeCamera. An offset of (0, 2.4, -7) has length 7.4
      // and gives yaw 180 and pitch about 18.9 degrees.
      yaw_ = glm::degrees(std::atan2(d.x, d.z));
      pitch_ = std::clamp(glm::degrees(std::asin(d.y / length)), kLowest, kHighest);
    }
  }
  showStatus();
}

void ReplayPlayback::Leave() {
  if (!playing_) return;
  // Cleared before leaving, or the next level loaded would open as a replay.
  ReplaySelection::on = false;
  if (ReplaySelection::fromPanel) {
    ReplaySelection::fromPanel = false;
    world().requestLoad(kMenuScene);
  } else {
    app().quit();
  }
}

void ReplayPlayback::showStatus() {
  platform::Text* t = status.get();
  if (!t) return;
  char speed[16];
  std::snprintf(speed, sizeof speed, "x%g", clock_.speed());
  t->text = std::string("REPLAY  ") + speed + (clock_.paused() ? "  PAUSED" : "") + "  " +
            (orbiting_ ? "ORBIT" : "CHASE") +
            "   SPACE pause  . step  [ ] speed  C camera  ESC back";
}

void ReplayPlayback::readKeys() {
  const platform::InputState* in = services().input;
  if (!in) return;
  const std::string& k = in->keyDown;
  if (k == "Space")
    Pause();
  else if (k == "." || k == "Right")
    Step();
  else if (k == "]" || k == "=")
    Faster();
  else if (k == "[" || k == "-")
    Slower();
  else if (k == "C")
    SwitchCamera();
  else if (k.size() == 1 && k[0] >= '1' && k[0] <= '5') {
    // The speed index counts from zero: key 3 gives index 2.
    clock_.setSpeedIndex(k[0] - '1');
    showStatus();
  }
  if (in->pressedThisFrame(platform::Key::Back)) Leave();
  // A drag turns the view about the car, the wheel brings it closer or further.
  if (const platform::PointerState* mouse = in->pointer(0); mouse && mouse->down) {
    // The frame of the press only records the point; a turn measured from an old dragFrom_ would
    // make the view jump.
    if (dragging_) {
      const glm::vec2 d = mouse->at - dragFrom_;
      yaw_ -= d.x * kDragDegreesPerPixel;
      pitch_ = std::clamp(pitch_ + d.y * kDragDegreesPerPixel, kLowest, kHighest);
      // A press without movement keeps the chase view. On a real drag the switch takes yaw and
      // pitch from the camera's pose, replacing this frame's turn, and later moves build on that.
      if (d != glm::vec2(0.0f) && !orbiting_) SwitchCamera();
    }
    dragging_ = true;
    dragFrom_ = mouse->at;
  } else {
    dragging_ = false;
  }
  // Each wheel unit scales the distance by 0.9: from 9 m, +1 gives 8.1 m and -1 gives 10 m.
  if (in->wheel != 0.0f)
    orbitDistance_ = std::clamp(orbitDistance_ * std::pow(0.9f, in->wheel), kNearest, kFurthest);
}

void ReplayPlayback::onUpdate() {
  if (!playing_) return;
  // Read before the clock advances, so a pause or speed change already holds for this frame.
  readKeys();
  // Real time: the replay's own speed stands in for the game's time scale.
  clock_.advance(time().unscaledDeltaTime, time().fixedDeltaTime);
}

void ReplayPlayback::onLateUpdate() {
  if (!playing_ || drive_.empty()) return;
  GhostCar* g = ghost.get();
  platform::SceneObject* c = g ? g->car.get() : nullptr;
  if (!c) return;
  placeOnDrive(drive_, static_cast<std::size_t>(clock_.step()),
               static_cast<float>(clock_.fraction()), *c, g->wheels);
  // Must follow the pose above, or the camera would trail the car by a frame.
  placeCamera();
}

void ReplayPlayback::placeCamera() {
  platform::SceneObject* cam = camera.get();
  platform::SceneObject* c = ghost.get() ? ghost->car.get() : nullptr;
  if (!cam || !c) return;
  const glm::vec3 at = c->transform().position();
  glm::vec3 wanted;
  if (orbiting_) {
    const float yaw = glm::radians(yaw_), pitch = glm::radians(pitch_);
    wanted = at + orbitDistance_ * glm::vec3(std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                             std::cos(yaw) * std::cos(pitch));
  } else {
    // Behind the car on the ground plane, so a loop or a roll does not spin the view.
    glm::vec3 ahead = c->transform().forward();
    ahead.y = 0.0f;
    // A car pointing straight up or down has no heading on the ground, and normalizing a zero
    // vector gives no usable direction.
    if (glm::length(ahead) < 1e-3f) ahead = glm::vec3(0, 0, 1);
    wanted = at - glm::normalize(ahead) * distance + glm::vec3(0, height, 0);
  }
  platform::Transform& me = cam->transform();
  // The first placement jumps, so the view does not sweep in from the scene's pose; the orbit
  // jumps so that it follows the hand without lag.
  if (!placed_ || orbiting_) {
    me.setPosition(wanted);
    placed_ = true;
  } else {
    // The share of the gap closed depends on elapsed time, not on frame count: about 0.095 in 1/60
    // s, and two such frames close as much as one of 1/30 s. Unscaled time keeps the camera easing
    // at any game speed.
    const float k = 1.0f - std::exp(-6.0f * static_cast<float>(time().unscaledDeltaTime));
    me.setPosition(me.position() + (wanted - me.position()) * k);
  }
  me.lookAt(at + glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
}

STUNTDRIVE_REFLECT(ReplayPlayback) {
  r.field("ghost", &ReplayPlayback::ghost).required();
  r.field("camera", &ReplayPlayback::camera).required();
  r.field("flow", &ReplayPlayback::flow);
  r.field("hud", &ReplayPlayback::hud);
  r.field("status", &ReplayPlayback::status);
  r.field("distance", &ReplayPlayback::distance);
  r.field("height", &ReplayPlayback::height);
  r.operation("Watch", &ReplayPlayback::Watch);
  r.operation("Pause", &ReplayPlayback::Pause);
  r.operation("Step", &ReplayPlayback::Step);
  r.operation("Faster", &ReplayPlayback::Faster);
  r.operation("Slower", &ReplayPlayback::Slower);
  r.operation("SwitchCamera", &ReplayPlayback::SwitchCamera);
  r.operation("Leave", &ReplayPlayback::Leave);
}
