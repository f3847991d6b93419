// SPDX-License-Identifier: MIT
// The level intro, one class per style of start area: an intro camera while animations run,
// start lights and beeps, then the chase camera and the driving controls are handed over.
// "CameraChecking" = 1 (after an in-place respawn) skips straight to the hand-over. Until the
// hand-over no input moves the car: the kit holds the controls back while the intro runs.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/engine/behaviour.h"
#include "platform/render/animation_player.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"

// What every start area has: the kit's canvas, the two cameras and the beep.
class StartPointsBase : public platform::Behaviour {
 public:
  platform::Handle<platform::Canvas> VkCanvas;
  platform::Handle<platform::Camera> camera1;     // the intro camera
  platform::Handle<platform::Camera> Vk_camera2;  // the kit's chase camera
  platform::Handle<platform::AudioSource> First2ndCountDown;

 protected:
  void onStart() override;
  // An intro cut short (the scene left, the start area switched off) gives the controls back.
  void onDisable() override;
  void onDestroy() override;
  virtual platform::Sequence StartPoint_Rout() = 0;
  virtual void onSkip() {}
  void beep();
  void introCamera(bool on);  // on: the intro camera; off: the chase camera
  void controls();
  static void show(const platform::Handle<platform::SceneObject>& o, bool on);
  static void animate(const platform::Handle<platform::AnimationPlayer>& a);
};

// Triple lights, four animators and a car stand.
class StartPointsAnim : public StartPointsBase {
 public:
  platform::Handle<platform::SceneObject> CarStand;
  platform::Handle<platform::AnimationPlayer> dumble, dumble2, dumble3, dumble4;
  platform::Handle<platform::SceneObject> RedLight1, RedLight2, RedLight3;
  platform::Handle<platform::SceneObject> GreenLight1, GreenLight2, GreenLight3;
  platform::Handle<platform::SceneObject> YellowLight1, YellowLight2, YellowLight3;

 protected:
  platform::Sequence StartPoint_Rout() override;
  void onSkip() override;
};

// A single set of lights, one animator and a water object.
class StartPoints2Anim : public StartPointsBase {
 public:
  platform::Handle<platform::AnimationPlayer> AnimCube;
  platform::Handle<platform::SceneObject> RedLight, GreenLight, YellowLight;
  platform::Handle<platform::SceneObject> Water;

 protected:
  platform::Sequence StartPoint_Rout() override;
};

// No lights: one animator and a stand.
class StartPoints3Anim : public StartPointsBase {
 public:
  platform::Handle<platform::AnimationPlayer> AnimCube;
  platform::Handle<platform::SceneObject> Stand;

 protected:
  platform::Sequence StartPoint_Rout() override;
};

// As the third, but the chase camera takes over a good while before the controls appear.
class StartPoints4Anim : public StartPointsBase {
 public:
  platform::Handle<platform::AnimationPlayer> AnimCube;
  platform::Handle<platform::SceneObject> Stand;

 protected:
  platform::Sequence StartPoint_Rout() override;
};
