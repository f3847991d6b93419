// SPDX-License-Identifier: MIT
// The vehicle kit's car: a raycast vehicle on the object's rigid body.
//
// Input is read once per frame, before the frame's fixed steps (the input step), so what the
// player pressed before a frame acts in that frame's physics: keyboard-style values (the
// window's keys, or a scenario's `drive`) when there are any, else the on-screen driving buttons
// when they are shown. Only with on-screen input does the input step run the game's hook (its
// drag rule). The wheel objects are placed for drawing only while something draws the world.
// Each fixed step the controller recomputes `speed` from the body, then drives: engine force
// shared by the four wheels, cut off so the car never passes `topSpeed` (down a slope too, where
// the brakes hold it at the limit while it is driven), brakes from
// `brakeInput` and the brake controls (the handbrake key locks the rear wheels), steering on the
// front wheels.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"

namespace platform {

class Rigidbody;
class RaycastVehicle;
class ParticleEmitter;
class MeshRenderer;

class CarController : public Component {
 public:
  enum class Direction { Forward, Reverse };
  using InputStepHook = std::function<void(CarController&)>;

  float topSpeed = 100.0f;  // km/h
  float speed = 0.0f;       // km/h, the body's speed; a written value holds until the next step
  float engineTorque = 2000.0f;  // N m at the wheels, shared by all four
  // The engine's curve, as shares of `engineTorque` against the share of `topSpeed` driven:
  // `launchTorque` pulling away, rising (or falling) to the full torque at `peakTorqueAt`,
  // then to `torqueAtTop` at the limit. The defaults are a flat curve.
  float launchTorque = 1.0f;
  float peakTorqueAt = 0.0f;
  float torqueAtTop = 1.0f;
  float brakeInput = 0.0f;           // 0 .. 10000 (full braking)
  float reverseTopSpeed = 30.0f;     // km/h
  float brakeTorque = 1100.0f;       // N m per wheel at full braking
  float maxSteerAngle = 32.0f;       // degrees, at walking pace
  float highSpeedSteerAngle = 8.0f;  // degrees, at top speed
  float steerRate = 4.0f;            // steering input per second

  // Wheels, in the object's frame before scale.
  float wheelRadius = 0.36f;
  float halfTrack = 0.8f;
  float frontAxle = 1.35f;
  float rearAxle = -1.3f;
  float wheelHeight = -0.15f;  // where the suspension is fixed to the body
  float suspensionRestLength = 0.3f;
  float suspensionStiffness = 25.0f;  // per unit of body mass
  float suspensionRelaxation = 3.0f;
  float suspensionCompression = 4.0f;
  float frictionSlip = 1.6f;
  float rollInfluence = 0.1f;
  // Optional wheel objects (children of the car) that are turned and placed with the wheels.
  Handle<SceneObject> wheelFL, wheelFR, wheelRL, wheelRR;
  // Optional tyre smoke, switched on while a wheel on the ground skids or the handbrake locks
  // the rear wheels of a moving car.
  Handle<ParticleEmitter> tyreSmoke;
  // Optional brake lamps: their renderer glows (`brakeGlow`, its emission) while the car brakes.
  Handle<MeshRenderer> brakeLights;
  float brakeGlow = 1.5f;
  // Their glow the rest of the time: tail lamps lit dimly, so braking reads as brightening.
  float tailGlow = 0.25f;

  CarController();
  ~CarController() override;

  // Keyboard-style input, held until changed: throttle -1..1 (below 0 reverses), brake 0..1,
  // steer -1 (left) .. 1 (right, towards transform().right()). It replaces the on-screen
  // controls for this car.
  void setKeyboardInput(float throttle, float brake, float steer);
  void clearKeyboardInput();

  Direction direction() const { return direction_; }
  void setDirection(Direction d) { direction_ = d; }
  // Whether the last input step read the on-screen controls (and so ran the hook).
  bool usingOnScreenInput() const { return onScreen_; }
  float throttleInput() const { return drive_; }
  float brakeAmount() const { return brake_; }
  float steerInput() const { return steer_; }
  bool handbrakeHeld() const { return handbrake_; }
  // How hard the wheels on the ground slide, 0 gripping .. 1 sliding, as the last step found.
  float tyreSlip() const;
  // The share of the wheels on the ground that roll on a surface rougher than tarmac (one whose
  // grip is below 1: the grass beside the road), as the last step found.
  float roughGround() const;
  // Speed along the car's own forward axis, km/h (negative when rolling backwards).
  float forwardSpeed() const;
  int wheelsOnGround() const;
  bool hasVehicle() const;
  Rigidbody* rigidbody() const;
  // The share of `engineTorque` the engine gives at `kmh` (the curve above).
  float torqueShare(float kmh) const;

  // The game's part of the input step (its drag rule). One for all cars of the world; returns
  // the old one.
  static InputStepHook setInputStepHook(World& world, InputStepHook hook);

  // While the controls are held back (a level's intro before it hands over), every car of the
  // world reads no input at all — keys, pads, on-screen controls, keyboard-style input from an
  // autopilot or a scenario — and stands on its brakes. Input set meanwhile is kept and acts
  // from the first frame after the release.
  static void holdControls(World& world, bool held);
  static bool controlsHeld(World& world);

 protected:
  void onInput() override;
  void onUpdate() override;
  void onFixedStep() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  bool ensureVehicle();
  void dropVehicle();
  void readInput();
  void placeWheels();

  std::unique_ptr<RaycastVehicle> vehicle_;
  Direction direction_ = Direction::Forward;
  bool keyboardHeld_ = false;
  float keyThrottle_ = 0.0f, keyBrake_ = 0.0f, keySteer_ = 0.0f;
  bool onScreen_ = false;
  bool handbrake_ = false;  // the window's handbrake key, held this frame
  float drive_ = 0.0f;      // 0..1 in the current direction
  float brake_ = 0.0f;      // 0..1 from the controls (brakeInput adds to it)
  float steer_ = 0.0f;      // -1..1 wanted
  float steerNow_ = 0.0f;
  float reverseHold_ = 0.0f;  // seconds the brake control has been held at a standstill
  struct Hook {
    InputStepHook step;
    bool held = false;
  };
};

}  // namespace platform
