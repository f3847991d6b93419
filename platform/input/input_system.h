// SPDX-License-Identifier: MIT
// Input as a world system: at the start of every frame the backend (the window's devices, or a
// recording in tests) writes what the player did into the run's input state, before any
// behaviour or the pointer routing reads it.
#pragma once

#include "platform/audio/audio_service.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"

namespace platform {

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Starts the frame on `state` (InputState::beginFrame) and writes the devices into it; takes
  // the rumble requests made since the last read.
  virtual void read(InputState& state) = 0;
};

class InputSystem : public WorldSystem {
 public:
  explicit InputSystem(InputState& state) : state_(state) {}
  // Not owned; nullptr (headless) leaves the state as scenarios and tests set it.
  void setBackend(InputBackend* backend) { backend_ = backend; }
  InputBackend* backend() const { return backend_; }

  void frameStart(World& world) override {
    if (!backend_) return;
    backend_->read(state_);
    // A player who switched to another window hears nothing from this one.
    if (AudioService* audio = world.services().audio) audio->muted = !state_.focused;
  }
  void frameEnd(World&) override { state_.rememberKeys(); }

 private:
  InputState& state_;
  InputBackend* backend_ = nullptr;
};

}  // namespace platform
