// SPDX-License-Identifier: MIT
// The player's car side of the track: hearts, the pickup counter, and what each tagged zone
// does — finish, fire, crash zone (a life), pickup, half-way marker — plus the brake button.
#pragma once

#include "level/level_ending.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/text.h"
#include "platform/vehiclekit/on_screen_controls.h"

class PlayerScript : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> diamond;
  platform::Handle<platform::SceneObject> LifeHeart1, LifeHeart2, LifeHeart3;
  platform::Handle<platform::ButtonControl> BreakBtn;
  platform::Handle<platform::SceneObject> myParticals;
  platform::Handle<platform::SceneObject> myExplosion;
  platform::Handle<platform::SceneObject> FireSound;  // carries the sound played at the finish
  platform::Handle<platform::Text> Coins;
  platform::Handle<platform::SceneObject> Cam;
  platform::Handle<platform::AudioSource> coinSound;
  platform::Handle<platform::AudioSource> explosionSound;
  platform::Handle<platform::SceneObject> arrow1, arrow2;
  platform::Handle<platform::SceneObject> GamePlayButtons;
  // A lost life is being handled: further crash zones are ignored until Resetthings.
  bool AutoChecker = false;
  bool isCoins = false;
  // How the level has ended, if it has; the first ending wins (see level_ending.h).
  LevelEnding ending;
  // A lost life shows before the car is put back: the game runs at `fallTimeScale` for
  // `fallSeconds` of real time while "-1 LIFE" is up and the heart goes, so the player sees
  // the fall or the crash that cost it, and the put-back never looks like a glitch.
  float fallTimeScale = 0.3f;
  float fallSeconds = 0.9f;

  static inline platform::Handle<PlayerScript> Instance;

  void Resetthings();
  // What a crash zone does: a life lost and the car put back, or the level failed after the
  // last one. Ignored while a lost life is being handled.
  void LoseLife();
  void BrakebtnPressed();
  void Brakebtnrelease();
  platform::Sequence loadCoinsBool();
  platform::Sequence waitFail();
  platform::Sequence diamond_off();
  // The lost life shown in slow motion, then the put-back.
  platform::Sequence fallen();
  // A lost life is being shown and the car is not yet put back.
  bool fallShowing() const { return fallShowing_; }

  void onZoneEntered(platform::SceneObject& other) override;

 protected:
  void onWake() override { Instance = this; }
  void onStart() override;
  void onUpdate() override;

 private:
  // One per contact, so a pickup during the finish runs beside it. The other object is held by
  // handle: it may be gone before a wait ends.
  platform::Sequence contact(platform::Handle<platform::SceneObject> other);
  void showLives();
  // Full brakes from the finish on: the kit reads a brake held at a standstill as reverse, and
  // the player's gas or a released touch button must not take the car off the pad.
  void holdCar();
  bool fallShowing_ = false;
};
