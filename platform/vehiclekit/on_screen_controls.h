// The vehicle kit's on-screen driving controls for phones.
//
// ButtonControl is one touch button (gas, brake, left, right, nitro...) with a pressed flag; a UI
// Button on the same object, held by the pointer, counts as pressed too. SteeringWheel is a touch
// wheel whose input returns to the middle when let go. DrivingButtons gathers them: its gas button
// is the gradual accelerator (the throttle rises while it is held and falls when it is let go), and
// the run-long mobile-controller setting picks whether the left and right buttons or the wheel
// steer. While a DrivingButtons is shown the cars take their input from it.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"

namespace platform {

class ButtonControl : public Component {
 public:
  bool pressed = false;  // set by game code (a held brake at the finish) or by touch
  // Pressed, or a UI Button on the same object is held by the pointer.
  bool held() const;
  float input() const { return held() ? 1.0f : 0.0f; }
};

class SteeringWheel : public Component {
 public:
  float input = 0.0f;       // -1 (left) .. 1 (right)
  bool pressed = false;     // held by the pointer: the input stays where it is put
  float returnRate = 3.0f;  // back towards the middle per second once let go
  float maxAngle = 270.0f;  // degrees the wheel picture turns at full lock

 protected:
  void onUpdate() override;

 private:
  bool turned_ = false;
  float shownAngle_ = 0.0f;
};

class DrivingButtons : public Component {
 public:
  Handle<ButtonControl> gasButton;  // the gradual accelerator
  Handle<ButtonControl> brakeButton;
  Handle<ButtonControl> leftButton;
  Handle<ButtonControl> rightButton;
  Handle<SteeringWheel> steeringWheel;
  float gasRise = 2.0f;  // throttle gained per second while the gas button is held
  float gasFall = 4.0f;  // throttle lost per second once it is let go

  float throttle() const { return gas_; }
  bool brakeHeld() const;
  float steer() const;  // from the buttons or the wheel, as the mobile-controller setting says

  // The world's shown DrivingButtons (the last one enabled), or nullptr.
  static DrivingButtons* active(World& world) { return world.context<Shown>().buttons.get(); }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  struct Shown {
    Handle<DrivingButtons> buttons;
  };
  float gas_ = 0.0f;
};

}  // namespace platform
