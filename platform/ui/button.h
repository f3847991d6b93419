// SPDX-License-Identifier: MIT
// A pressable control. Its object's widget (an image, usually) is where the pointer hits it.
//
// Each of its three events may name one operation of a behaviour to call: the target object,
// the registered class on it, the operation and, for operations that take one, a text. With no
// target object the binding names the first active component of that class in the scene, for
// behaviours on objects that outlive the scene (the run-long ads object):
//
//   { "type": "Button", "clickTarget": "Menu", "clickClass": "MainMenu",
//     "clickOperation": "MenuSelection", "clickText": "play" }
//
// press is the pointer going down on the button, release the pointer coming up after that
// press, click a press and release over the same button. The on-screen driving controls use
// press and release; menus use click.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/object_id.h"

namespace platform {

class SceneObject;
class World;

// One event's binding, as the button's fields hold it.
struct ButtonBinding {
  const Handle<SceneObject>& target;
  const std::string& className;
  const std::string& operation;
  const std::string& text;

  bool empty() const { return operation.empty(); }
  // Why this binding cannot be called now (empty when it can): no class of that name, no such
  // operation, a text given to an operation that takes none, nothing carrying the class.
  std::string problem(World& world) const;
  // Calls it; false (nothing called) when it has a problem.
  bool invoke(World& world) const;
  // The component the call goes to, nullptr when none.
  Component* receiver(World& world) const;
};

class Button : public Component {
 public:
  bool interactable = true;
  Handle<SceneObject> clickTarget, pressTarget, releaseTarget;
  std::string clickClass, clickOperation, clickText;
  std::string pressClass, pressOperation, pressText;
  std::string releaseClass, releaseOperation, releaseText;

  ButtonBinding onClick() const { return {clickTarget, clickClass, clickOperation, clickText}; }
  ButtonBinding onPress() const { return {pressTarget, pressClass, pressOperation, pressText}; }
  ButtonBinding onRelease() const {
    return {releaseTarget, releaseClass, releaseOperation, releaseText};
  }

  // A pointer that comes down on / goes up from this button. Ignored while the button is not
  // active and enabled or not interactable.
  void pointerDown();
  // `over`: the pointer is still over the button, which makes the press a click.
  void pointerUp(bool over);
  bool pressed() const { return pressed_; }
  // The press, release and click of one tap.
  void tap() {
    pointerDown();
    pointerUp(true);
  }
  bool accepts() const { return interactable && isActiveAndEnabled(); }

 protected:
  // A held button that disappears lets go, so a held control never stays held.
  void onDisable() override;

 private:
  bool pressed_ = false;
};

// The first button in `root`'s subtree (depth first, shown or not) whose click or press calls
// `operation`, with `text` as its argument when one is given: how a driver that is not a
// pointer (the autopilot, a demo) finds the button a player would touch.
Button* findButton(const SceneObject& root, std::string_view operation, std::string_view text = {});

}  // namespace platform
