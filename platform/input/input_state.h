// SPDX-License-Identifier: MIT
// What the player's devices say this frame, in device-neutral terms. An input backend (the
// window's SDL devices, or a recording in tests) fills it at the start of each frame through the
// input system; headless runs without a backend leave it idle (scenarios drive the game through
// their own commands instead).
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class Key {
  Up,
  Down,
  Left,
  Right,
  Throttle,
  Brake,
  Handbrake,
  Nitro,
  Camera,
  Back,        // Escape, a pad's back button, a phone's back: the only place the back key lives
  FrameStats,  // F3: the frame-time overlay
  // Moving the menus' focus (arrows, WASD, a pad's D-pad and left stick) and working it (Return,
  // Space, a pad's A); kept apart from the driving keys so rebinding those leaves menus alone.
  MenuUp,
  MenuDown,
  MenuLeft,
  MenuRight,
  FocusNext,  // Tab
  FocusPrev,  // Shift+Tab
  Confirm,
  Pause,  // a pad's Start
  Reset,  // R, a pad's Y: the car back at the last save point
  Count
};

// One finger or the mouse. Positions are window pixels, y down, as the backend saw them.
struct PointerState {
  int id = 0;  // 0 the mouse; touches get their own ids
  glm::vec2 at{0.0f};
  bool down = false;
  bool pressed = false;   // went down this frame
  bool released = false;  // went up this frame
};

// A request to shake the player's gamepad; the backend plays it (or drops it without a pad).
struct Rumble {
  float low = 0.0f;   // 0..1, the heavy motor
  float high = 0.0f;  // 0..1, the light motor
  double seconds = 0.0;
};

class InputState {
 public:
  bool held(Key k) const { return held_[static_cast<std::size_t>(k)]; }
  bool pressedThisFrame(Key k) const { return held(k) && !was_[static_cast<std::size_t>(k)]; }
  void setHeld(Key k, bool on) { held_[static_cast<std::size_t>(k)] = on; }

  // Driving axes from keys or a gamepad: throttle and brake 0..1, steer -1 (left) .. 1 (right).
  float throttle = 0.0f;
  float brake = 0.0f;
  float steer = 0.0f;

  // A finger has touched the screen (or a script's touch pad) in this run; never cleared, so
  // the touch pads, once shown on a desktop with a touch screen, stay.
  bool touchSeen = false;
  // The mouse went down this frame on the 3-D view: on no widget and no overlay. The pointer
  // router sets it for the frame.
  bool mouseOnView = false;
  // The last one to drive in a level was the mouse (a press on the 3-D view there), not the
  // keys or a pad. Kept for the run, so the pads a mouse player was given stay from level to
  // level, and given up by the first key or pad that drives.
  bool mouseDriving = false;

  // Every pointer seen this frame: held ones, and those that went up in it.
  std::vector<PointerState> pointers;
  const PointerState* pointer(int id) const {
    for (const PointerState& p : pointers)
      if (p.id == id) return &p;
    return nullptr;
  }

  // Mouse wheel notches turned this frame, away from the player positive.
  float wheel = 0.0f;

  // The keyboard key and the pad button that went down this frame, as the device layer names
  // them ("Left Shift", "dpup"); empty when none. The settings read them to rebind a control.
  std::string keyDown, padDown;

  // Where the mouse is over the window (window pixels, y down), held or not, so a button can
  // show that it is under it; false once it has left the window, or where there is no mouse.
  bool hovering = false;
  glm::vec2 hover{0.0f};

  // The drawable area in pixels; the UI lays its canvases out on it (1280 x 720 headless).
  glm::vec2 screen{1280.0f, 720.0f};
  // The window has the keyboard; false while the player is in another window.
  bool focused = true;
  bool focusLostThisFrame() const { return !focused && wasFocused_; }

  // Game code asks; the backend takes the requests at its next read.
  void rumble(Rumble r) { rumbles_.push_back(r); }
  std::vector<Rumble> takeRumbles() { return std::exchange(rumbles_, {}); }

  // At each frame's end (the input system): what was held is now last frame's. Done there rather
  // than at the next read, so a key a script puts down between frames, with or without a
  // backend, is pressed for one frame as a player's would be.
  void rememberKeys() { was_ = held_; }

  // Called by the backend at the start of each frame, before it reads the devices: focus
  // remembers its last frame, pointers that went up are forgotten.
  void beginFrame() {
    wasFocused_ = focused;
    keyDown.clear();
    padDown.clear();
    wheel = 0.0f;
    std::erase_if(pointers, [](const PointerState& p) { return !p.down; });
    for (PointerState& p : pointers) p.pressed = p.released = false;
  }

 private:
  std::array<bool, static_cast<std::size_t>(Key::Count)> held_{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> was_{};
  bool wasFocused_ = true;
  std::vector<Rumble> rumbles_;
};

}  // namespace platform
