// SPDX-License-Identifier: MIT
// Queued device events, applied in the order they were made at the next frame's start.
#include "platform/input/recording_input.h"

namespace platform {

namespace {

// Looks the pointer up by id and adds one for an id not seen before, so even a move or an up can
// create an entry.
PointerState& pointerOf(InputState& s, int id) {
  for (PointerState& p : s.pointers)
    if (p.id == id) return p;
  s.pointers.push_back({.id = id});
  return s.pointers.back();
}

}  // namespace

void RecordingInput::hold(Key key, bool on) {
  // Captured by value, because the event runs in a later read, when these parameters are gone.
  pending_.push_back([=](InputState& s) { s.setHeld(key, on); });
}

void RecordingInput::pointerDown(glm::vec2 at, int id) {
  pending_.push_back([=](InputState& s) {
    PointerState& p = pointerOf(s, id);
    p.at = at;
    // Only a change from up to down is a press; a second down just moves the pointer.
    if (!p.down) p.pressed = true;
    p.down = true;
  });
}

void RecordingInput::pointerMove(glm::vec2 at, int id) {
  pending_.push_back([=](InputState& s) { pointerOf(s, id).at = at; });
}

void RecordingInput::pointerUp(int id) {
  pending_.push_back([=](InputState& s) {
    PointerState& p = pointerOf(s, id);
    // A down and an up queued before one read leave pressed and released both set, with down
    // false.
    if (p.down) p.released = true;
    p.down = false;
  });
}

void RecordingInput::setFocused(bool focused) {
  pending_.push_back([=](InputState& s) { s.focused = focused; });
}

void RecordingInput::resize(glm::vec2 pixels) {
  pending_.push_back([=](InputState& s) { s.screen = pixels; });
}

void RecordingInput::read(InputState& state) {
  ++reads_;
  if (under_)
    under_->read(state);
  else
    state.beginFrame();
  for (auto& apply : pending_) apply(state);
  // Emptied so that each event is applied in one read only.
  pending_.clear();
  for (const Rumble& r : state.takeRumbles()) rumbles_.push_back(r);
}

}  // namespace platform
