// SPDX-License-Identifier: MIT
// The SDL input backend: the keyboard, mouse, touches and gamepads of the desktop window, and the
// window's own conventions (F11 and Alt+Enter toggle fullscreen, focus, size, closing).
//
// `poll()` (once per frame, before the step) takes SDL's events; `read()` (the input system, at
// the frame's start) turns them and the devices' current state into the input state, and plays
// the rumble the game asked for on every pad that has a motor. A key or button that went down
// and up between two reads still reads as held for one frame (KeyLatch).
#pragma once

#include <SDL.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/input/bindings.h"
#include "platform/input/input_system.h"
#include "platform/input/key_latch.h"

namespace platform {

class SdlInput : public InputBackend {
 public:
  explicit SdlInput(SDL_Window* window);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // False once the window was closed.
  bool poll();
  // Scripted runs show the window but take no input from its devices or its focus (the script
  // drives).
  bool readDevices = true;
  // Something drawn over the game (an ad) that the menu keys must not reach past: while it
  // covers, Back or Confirm dismiss it and no menu key reaches the game.
  std::function<bool()> covered;
  std::function<void()> dismiss;

  void read(InputState& state) override;

  // The keys and pad buttons behind each key of the input state (names resolved once here).
  void setBindings(const Bindings& bindings);
  const Bindings& bindings() const { return bindings_; }

 private:
  void openPads();
  void toggleFullscreen();
  void pointerEvent(InputState& s, int id, glm::vec2 at, bool down, bool up);

  SDL_Window* window_;
  std::vector<SDL_Event> events_;
  std::vector<SDL_GameController*> pads_;
  bool closed_ = false;
  bool focused_ = true;
  bool mouseLeft_ = false;  // the mouse left the window since the last read
  bool toldNoPad_ = false;
  std::string keyDown_, padDown_;  // the last key and pad button that went down since the read
  Bindings bindings_;
  std::array<std::vector<SDL_Scancode>, Bindings::kKeys> scancodes_;
  std::array<std::vector<SDL_GameControllerButton>, Bindings::kKeys> buttons_;
  // Key and pad-button presses since the last read (pad buttons offset past the scancodes).
  KeyLatch latch_;
};

}  // namespace platform
