// SPDX-License-Identifier: MIT
// Which keyboard keys and gamepad buttons work each key of the input state. The names are the
// device layer's own (a keyboard key as SDL names it, "Left Shift"; a pad button as SDL's
// controller database names it, "dpup"), so a settings file a person edits reads plainly and the
// SDL backend can resolve them; nothing here knows SDL.
//
// Only the driving and pause keys are the player's to change (`rebindable`); the menus' keys
// stay as they are, so a player can always find the way back to the settings.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_state.h"

namespace platform {

struct Bindings {
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<std::vector<std::string>, kKeys> keyboard;
  std::array<std::vector<std::string>, kKeys> pad;

  static Bindings defaults();
  std::vector<std::string>& keysOf(Key k) { return keyboard[static_cast<std::size_t>(k)]; }
  const std::vector<std::string>& keysOf(Key k) const {
    return keyboard[static_cast<std::size_t>(k)];
  }
  std::vector<std::string>& buttonsOf(Key k) { return pad[static_cast<std::size_t>(k)]; }
  const std::vector<std::string>& buttonsOf(Key k) const {
    return pad[static_cast<std::size_t>(k)];
  }
  bool operator==(const Bindings&) const = default;
};

// The keys a player may rebind, in the order the settings and the controls screen list them.
const std::vector<Key>& rebindable();
// The settings file's word for a key ("accelerate") and what the screens call it ("Accelerate").
std::string_view keyWord(Key k);
std::string_view keyTitle(Key k);
// The key with that word, or Key::Count.
Key keyFromWord(std::string_view word);

// Rebindable keys that share a keyboard key or a pad button: each pair once, with the name.
struct BindingConflict {
  Key a, b;
  std::string input;
};
std::vector<BindingConflict> conflicts(const Bindings& b);

}  // namespace platform
