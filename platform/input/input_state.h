// What the player's devices say this frame, in device-neutral terms. The window backend fills it
// before each frame; headless runs leave it idle (scenarios drive the game through their own
// commands instead).
#pragma once

#include <array>
#include <glm/glm.hpp>

namespace platform {

enum class Key { Up, Down, Left, Right, Throttle, Brake, Handbrake, Nitro, Camera, Back, Count };

class InputState {
 public:
  bool held(Key k) const { return held_[static_cast<std::size_t>(k)]; }
  bool pressedThisFrame(Key k) const { return held(k) && !was_[static_cast<std::size_t>(k)]; }
  void setHeld(Key k, bool on) { held_[static_cast<std::size_t>(k)] = on; }

  // Driving axes from keys or a gamepad: throttle and brake 0..1, steer -1 (left) .. 1 (right).
  float throttle = 0.0f;
  float brake = 0.0f;
  float steer = 0.0f;

  // The pointer (mouse or first touch) in window pixels, y down, and its button.
  glm::vec2 pointer{0.0f};
  bool pointerDown = false;
  bool pointerPressed = false;   // went down this frame
  bool pointerReleased = false;  // went up this frame

  // Called by the backend at the start of each frame, before it reads the devices.
  void beginFrame() {
    was_ = held_;
    pointerPressed = pointerReleased = false;
  }

 private:
  std::array<bool, static_cast<std::size_t>(Key::Count)> held_{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> was_{};
};

}  // namespace platform
