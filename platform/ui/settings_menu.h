// SPDX-License-Identifier: MIT
// The desktop settings and controls screens, beside the game's own settings panel (which keeps
// its sound button and tilt). Buttons in `panel` call `Change` with a word ("master-",
// "master+", "music-", "music+", "effects-", "effects+", "fullscreen", "window", "vsync",
// "shadows", "touchpads", "reset") or `Rebind` with a control's word ("nitro"); each such button's
// child "Label" shows the current value, so the scene only lays the buttons out. `Rebind` takes the
// next key or pad button pressed. `conflicts` says which controls share an input. The controls
// screen's `rows` each show one control and what works it, from the live bindings.
//
// Everything edits the run's DesktopSettings (Services::settings); the game's main applies and
// saves them.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object_id.h"
#include "platform/input/input_state.h"

namespace platform {

class Text;
struct DesktopSettings;

class SettingsMenu : public Component {
 public:
  Handle<SceneObject> panel;     // the settings screen
  Handle<SceneObject> controls;  // the controls screen
  Handle<Text> conflicts;
  std::vector<Handle<SceneObject>> rows;  // the controls screen's lines, each with a Text

  void Open();
  void Close();
  void ShowControls();
  void HideControls();
  void Change(const std::string& what);
  void Rebind(const std::string& control);

  // What a button's label says for that operation and word.
  std::string describe(const std::string& operation, const std::string& word) const;

 protected:
  void onUpdate() override;
  void onDisable() override;

 private:
  DesktopSettings* settings() const;
  void refresh();
  Key waiting_ = Key::Count;   // the control waiting for its key
  std::uint64_t askedAt_ = 0;  // the frame it was asked in: that frame's press is not the answer
};

}  // namespace platform
