// SPDX-License-Identifier: MIT
// The vehicle kit's on-screen driving controls for phones.
//
// ButtonControl is one touch button (gas, brake, left, right, nitro...) with a pressed flag; a UI
// Button on the same object, held by the pointer, counts as pressed too. SteeringWheel is a touch
// wheel whose input returns to the middle when let go. DrivingButtons gathers them: its gas button
// is the gradual accelerator (the throttle rises while it is held and falls when it is let go), and
// the run-long mobile-controller setting picks whether the left and right buttons or the wheel
// steer. While a DrivingButtons is shown the cars take their input from it.
//
// A mouse has one pointer, so a mouse player cannot hold GAS and LEFT at once: the mouse held
// down on the gas or the brake pad steers by sliding sideways from where it went down
// (`mouseSteerSpan` layout units for full lock); touches steer with their own pads as before.
//
// Only the layout in use is on screen: the pads listed for the touch buttons or for the wheel
// are shown while the mobile-controller setting picks them, and of the gas pads only the one
// that is the gradual accelerator now.
//
// The desktop settings' touch pads say whether any pads (listed, or the controls' own) show:
// always, never, or (auto, the default) once a finger has touched the screen in this run, or
// while the mouse drives: after a mouse press on the 3-D view of a level, until a key or a pad
// drives. So a keyboard player's screen stays clear and a mouse player gets pads to drive with.
// Without the settings (a bare world) they show.
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/ui/pointer.h"

namespace platform {

class ButtonControl : public Component {
 public:
  bool pressed = false;  // set by game code (a held brake at the finish) or by touch
  // Pressed, or a UI Button on the same object is held by the pointer.
  bool held() const;
  float input() const { return held() ? 1.0f : 0.0f; }
};

// A pointer on the wheel steers by how far from its centre it is, across the wheel's width:
// the left edge is full left, the right edge full right.
class SteeringWheel : public Component, public PointerTarget {
 public:
  float input = 0.0f;       // -1 (left) .. 1 (right)
  bool pressed = false;     // held by the pointer: the input stays where it is put
  float returnRate = 3.0f;  // back towards the middle per second once let go
  float maxAngle = 270.0f;  // degrees the wheel picture turns at full lock

  void pointerPressed(glm::vec2 at) override;
  void pointerDragged(glm::vec2 at) override;
  void pointerLifted() override { pressed = false; }

 protected:
  void onUpdate() override;
  // A wheel put away (another layout, the pads hidden) lets go and steers no more.
  void onDisable() override { pressed = false, input = 0.0f; }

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
  float mouseSteerSpan = 160.0f;
  std::vector<Handle<SceneObject>> touchPads;  // shown with the touch buttons (left, right)
  std::vector<Handle<SceneObject>> wheelPads;  // shown with the steering wheel
  std::vector<Handle<SceneObject>> gasPads;    // each layout's gas pad; the accelerator shows

  float throttle() const { return gas_; }
  bool brakeHeld() const;
  float steer() const;  // from the buttons or the wheel, as the mobile-controller setting says

  // The world's shown DrivingButtons (the last one enabled), or nullptr.
  static DrivingButtons* active(World& world) { return world.context<Shown>().buttons.get(); }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;
  void onLateUpdate() override { showLayout(); }

 private:
  struct Shown {
    Handle<DrivingButtons> buttons;
  };
  void showLayout();
  bool padsWanted() const;
  void noteDriver();
  void followMouse();
  float gas_ = 0.0f;
  std::optional<float> mouseFrom_;  // layout x where the mouse went down on a pedal
  float mouseSteer_ = 0.0f;
  std::vector<Handle<SceneObject>> hiddenPads_;  // put away while the pads are not wanted
};

}  // namespace platform
