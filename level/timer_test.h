// SPDX-License-Identifier: MIT
// A level's time limit: shows the whole seconds left and fails the level once when they run out.
#pragma once

#include <string>

#include "platform/engine/behaviour.h"
#include "platform/ui/text.h"

class TimerTest : public platform::Behaviour {
 public:
  platform::Handle<platform::Text> levelTime;
  std::string str;
  float timer = 0.0f;
  bool isTimer = false;

  static inline platform::Handle<TimerTest> Instance;

  void LevelsTimer();
  platform::Sequence loadFail();

  // The display text for a time left: nearest whole second, halves away from zero, at least
  // two digits (150, 99.5 -> "100", 9.2 -> "09", 0.45 -> "00").
  static std::string format(float seconds);

 protected:
  void onWake() override { Instance = this; }
  void onStart() override;
  void onUpdate() override;
};
