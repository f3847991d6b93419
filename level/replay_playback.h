// SPDX-License-Identifier: MIT
// Playing the best run of the chosen level and car back in the level scene. In a replay the
// level's own flow (intro, lives, timers, panels, the player's car) is switched off before it
// wakes, and the recorded drive is played on the ghost's car, drawn solid: nothing acts on it.
// The camera follows it from behind, or orbits it freely (mouse drag, wheel, C switches).
// Space pauses, period or the right arrow steps one fixed step while paused, [ and ] or 1 to 5
// pick the speed (x0.25 to x4), Escape leaves: out of the game when it was started as a replay,
// else to the menu. Outside a replay it only offers "WATCH REPLAY" on the level-complete panel.
#pragma once

#include <memory>
#include <vector>

#include "level/ghost_car.h"
#include "platform/engine/behaviour.h"
#include "platform/replay/replay_clock.h"
#include "platform/ui/text.h"

class ReplayPlayback : public platform::Behaviour {
 public:
  platform::Handle<GhostCar> ghost;                           // its car plays the drive
  platform::Handle<platform::SceneObject> camera;             // the chase camera's object
  std::vector<platform::Handle<platform::SceneObject>> flow;  // switched off in a replay
  platform::Handle<platform::SceneObject> hud;                // shown in a replay only
  platform::Handle<platform::Text> status;                    // speed, pause and camera
  float distance = 7.0f, height = 2.4f;                       // the follow camera's place

  static inline platform::Handle<ReplayPlayback> Instance;

  // Operations for the keys, the panel's button and scenarios.
  void Watch();  // from the level-complete panel: this level and car's best run
  void Pause();
  void Step();
  void Faster();
  void Slower();
  void SwitchCamera();
  void Leave();

  bool orbiting() const { return orbiting_; }
  const platform::ReplayClock& clock() const { return clock_; }

 protected:
  void onWake() override;
  void onUpdate() override;
  void onLateUpdate() override;

 private:
  void readKeys();
  void showStatus();
  void placeCamera();

  bool playing_ = false;
  std::vector<platform::PoseSample> drive_;
  platform::ReplayClock clock_;
  bool orbiting_ = false;
  float yaw_ = 0.0f, pitch_ = 20.0f, orbitDistance_ = 9.0f;  // degrees, metres
  glm::vec2 dragFrom_{0.0f};
  bool dragging_ = false;
  bool placed_ = false;
};
