// SPDX-License-Identifier: MIT
// UI pointer routing as a world system: at the start of each frame, after the input system, every
// pointer that went down is handed to the button (or pointer target) on top where it landed, held
// ones drag what they grabbed, and lifted ones let go. Each pointer keeps what it grabbed, so two
// thumbs work the gas and the wheel at once. A mouse press that lands on nothing is on the 3-D
// view, and the input state says so for the frame.
#pragma once

#include <functional>
#include <map>

#include "platform/engine/object_id.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"

namespace platform {

class Button;
class Component;

class PointerRouter : public WorldSystem {
 public:
  explicit PointerRouter(InputState& input) : input_(input) {}

  // Something drawn above every canvas (the window's ad cards) sees a press first; true when it
  // took it. Window pixels, y down.
  std::function<bool(glm::vec2 pixel)> overlayPress;

  void frameStart(World& world) override;

 private:
  struct Grab {
    Handle<Button> button;
    Handle<Component> target;  // a component that is also a PointerTarget
  };
  void press(World& world, const PointerState& p);
  void drag(const PointerState& p);
  void lift(World& world, const PointerState& p);

  InputState& input_;
  std::map<int, Grab> grabs_;
};

}  // namespace platform
