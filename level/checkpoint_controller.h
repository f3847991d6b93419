// SPDX-License-Identifier: MIT
// Save points on the player's car: remembers the last one passed and puts the car back there.
//
// The remembered pose and the passed flag are class-wide and outlive scene reloads (for the
// run), so a respawn can happen in place or by reloading the level with GamePlay::isCheck set.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/audio/audio_source.h"
#include "platform/engine/behaviour.h"

class CheckpointController : public platform::Behaviour {
 public:
  // The object whose pose was last recorded (a save point, or the car at its start).
  static inline platform::Handle<platform::SceneObject> tempPos;
  static inline glm::vec3 Pos{0.0f};
  static inline glm::quat Rot{1.0f, 0.0f, 0.0f, 0.0f};
  platform::Handle<platform::SceneObject> msg;
  platform::Handle<platform::AudioSource> checkpointSound;
  static inline bool isCheckpoint = false;
  // The controller on the driven car: only that car is active, so only it wakes.
  static inline platform::Handle<CheckpointController> Instance;

  // Puts the car at the remembered pose and holds it still for half a second.
  void SetPositions();
  void UnlockCar();
  platform::Sequence loadMsg();

  void onZoneEntered(platform::SceneObject& other) override;
  // This load put the car back at a save point instead of the start.
  bool restartedAtSavedPose() const { return restartedAtSavedPose_; }

 protected:
  void onWake() override { Instance = this; }
  void onStart() override;

 private:
  // Put back at the remembered pose by this load's start: the save point there is where the
  // car restarts, not one it passes.
  bool restartedAtSavedPose_ = false;
};
