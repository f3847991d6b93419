// SPDX-License-Identifier: MIT
// An input backend for tests: what a player would do, queued in code and handed over at the
// next frame's read, and what the game asked of the devices (rumble), kept for inspection.
//
//   RecordingInput rec;  host.inputSystem().setBackend(&rec);
//   rec.pointerDown({640, 360});  w.frames(1);  rec.pointerUp();  w.frames(1);
//
// Put in front of another backend (a scripted window run's), it lets that one read first and
// adds its own events after.
#pragma once

#include <functional>
#include <vector>

#include "platform/input/input_system.h"

namespace platform {

class RecordingInput : public InputBackend {
 public:
  RecordingInput() = default;
  // Not owned; nullptr: this one starts the frame itself.
  explicit RecordingInput(InputBackend* under) : under_(under) {}
  InputBackend* under() const { return under_; }

  void hold(Key key, bool on);
  void pointerDown(glm::vec2 windowPixel, int id = 0);
  void pointerMove(glm::vec2 windowPixel, int id = 0);
  void pointerUp(int id = 0);
  void setFocused(bool focused);
  void resize(glm::vec2 pixels);

  // Every rumble the game asked for, in order.
  const std::vector<Rumble>& rumbles() const { return rumbles_; }
  int reads() const { return reads_; }

  void read(InputState& state) override;

 private:
  InputBackend* under_ = nullptr;
  std::vector<std::function<void(InputState&)>> pending_;
  std::vector<Rumble> rumbles_;
  int reads_ = 0;
};

}  // namespace platform
