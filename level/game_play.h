// The level controller. This file holds its control-scheme switch and the two camera-input
// operations; the rest of the controller (panels, pause, level endings) joins the same class.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/vehiclekit/on_screen_controls.h"

class GamePlay : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> SteerBtn;  // shown in the touch-button scheme
  platform::Handle<platform::SceneObject> TouchBtn;  // shown in the steering-wheel scheme
  platform::Handle<platform::ButtonControl> nos1;    // gradual accelerator, touch buttons
  platform::Handle<platform::ButtonControl> nos2;    // gradual accelerator, steering wheel
  platform::Handle<platform::DrivingButtons> obj;    // the kit's on-screen driving buttons

  static inline platform::Handle<GamePlay> Instance;

  void ChangeControl();
  void CamInputDown() {}
  void CamInputUp() {}

 protected:
  void onStart() override { Instance = this; }
};
