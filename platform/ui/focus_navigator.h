// SPDX-License-Identifier: MIT
// Menus without a pointer: a focus that the keyboard and a gamepad move between a panel's
// buttons, shown as a ring, pressed with Return, Space or A, and a back key that takes the
// panel's way out.
//
// A panel opts in with a `FocusPanel` on its object: its buttons (those a pointer could press at
// their centre now, so a covered or locked one is skipped) take the focus in reading order,
// starting at `first`. Several shown panels share one focus (the menu's top bar and the panel
// under it). Back (Escape, a pad's B or Back) clicks the `back` button of the topmost shown panel
// that has one, when the key comes up and only if that same button was the way out when it went
// down: the game's own back-key handling, which acts while the key is held, has then already
// done its work, and the two never act on one press.
//
// The pointer moves the focus too: hovering a focusable button focuses it. A focused button that
// goes (a toggle that shows its other state in its place) leaves the focus to the button now
// where it was, if any, rather than back at the panel's first. Going back to panels left
// before (Escape, BACK, a panel closed) gives the focus back to the button it left them from
// (MORE SETTINGS after the settings screen, SETTINGS on the home screen after those).
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object_id.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"

namespace platform {

class Button;

class FocusPanel : public Component {
 public:
  Handle<SceneObject> first;  // the button focused when the panel opens (default: reading order)
  Handle<SceneObject> back;   // the button Back presses (none: Back is left to the game)
};

// The focus as the drawing sees it (World::context).
struct FocusState {
  Handle<Button> focused;
  // Set while a control waits for its new key (the settings): the menu keys then do nothing.
  bool capturing = false;
};

class FocusNavigator : public WorldSystem {
 public:
  explicit FocusNavigator(InputState& input) : input_(input) {}

  // Runs after the pointer routing, so a click this frame has already changed the panels.
  void frameStart(World& world) override;

  // The buttons that can take the focus now, in reading order.
  static std::vector<Button*> focusable(World& world);

 private:
  void move(World& world, const std::vector<Button*>& buttons, Key key);
  bool repeats(Key key, double now);

  InputState& input_;
  std::vector<Handle<FocusPanel>> shown_;  // the panels shown at the last frame
  // The way here, as a player walked it from panel to panel (latest last): the panels shown
  // at each step and the button that had the focus when the player left them.
  struct Opened {
    std::vector<Handle<FocusPanel>> under;
    Handle<Button> focus;
  };
  std::vector<Opened> opened_;
  Handle<Button> backAtPress_;
  bool backDown_ = false;
  glm::vec2 lastPointer_{-1.0f};
  std::optional<glm::vec2> focusAt_;  // the focused button's centre at the last frame's end
  Key heldKey_ = Key::Count;
  double nextRepeat_ = 0.0;
};

}  // namespace platform
