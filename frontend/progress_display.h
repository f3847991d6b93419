// SPDX-License-Identifier: MIT
// The splash's progress bar and percentage, shared by the boot splash and the plain loading screen.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/reflection.h"

class ProgressDisplay : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> textindicator;  // carries the percentage text
  platform::Handle<platform::SceneObject> textloading;    // caption shown while filling
  platform::Handle<platform::SceneObject> loadingbar;     // carries the bar image
  float currentamount = 0.0f;                             // percent
  float speed = 0.0f;  // percent per second of game time; the scene must set it

  template <class C>
  static void reflectFields(platform::ClassBuilder<C>& r) {
    r.field("textindicator", &ProgressDisplay::textindicator).required();
    r.field("textloading", &ProgressDisplay::textloading).required();
    r.field("loadingbar", &ProgressDisplay::loadingbar).required();
    r.field("currentamount", &ProgressDisplay::currentamount);
    r.field("speed", &ProgressDisplay::speed);
  }

 protected:
  void onUpdate() override;
  // Every frame once the bar is full.
  virtual void whenFull() {}
};
