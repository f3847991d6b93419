// SPDX-License-Identifier: MIT
// A car left on its roof or its side cannot right itself (nothing a player presses turns it
// over), so lying overturned — or on fewer than three of its wheels — and still for a few seconds
// costs a life, as a fall does, and puts the car back at the last save point instead of leaving
// Restart as the only way out.
#pragma once

#include "platform/engine/behaviour.h"

class OverturnWatch : public platform::Behaviour {
 public:
  float seconds = 3.0f;  // game time overturned and still before the life is lost

 protected:
  void onUpdate() override;

 private:
  float overturned_ = 0.0f;
};
