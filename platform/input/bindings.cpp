// SPDX-License-Identifier: MIT
// The default controls, the keys' names and the clash check.
#include "platform/input/bindings.h"

#include <algorithm>

namespace platform {

namespace {

// Supplies the default controls, translates between keys and their names, and finds clashes among
// the controls a player may change. One table backs the three name functions, which scan it in
// turn, so a key's settings word and its screen title come from the same row. The clash check
// takes its keys from the rebindable list, not from that table. Nothing here changes after it is
// built, so the calls need no particular order.
struct KeyName {
  Key key;
  std::string_view word, title;
};

// Holds the same keys as rebindable(); a key added there but not here would get an empty word and
// title.
constexpr KeyName kNames[] = {
    {Key::Up, "accelerate", "Accelerate"},
    {Key::Down, "brake", "Brake, reverse"},
    {Key::Left, "left", "Steer left"},
    {Key::Right, "right", "Steer right"},
    {Key::Handbrake, "handbrake", "Handbrake"},
    {Key::Nitro, "nitro", "Nitro"},
    {Key::Camera, "camera", "Change camera"},
    {Key::Back, "back", "Pause, back"},
    {Key::Pause, "pause", "Pause"},
    {Key::Reset, "reset", "Back to the save point"},
};

}  // namespace

// Keys not set here, such as Throttle and FocusPrev, keep empty lists.
Bindings Bindings::defaults() {
  Bindings b;
  b.keysOf(Key::Up) = {"Up", "W"};
  b.keysOf(Key::Down) = {"Down", "S"};
  b.keysOf(Key::Left) = {"Left", "A"};
  b.keysOf(Key::Right) = {"Right", "D"};
  b.keysOf(Key::Handbrake) = {"Space"};
  b.keysOf(Key::Nitro) = {"Left Shift", "Right Shift"};
  b.buttonsOf(Key::Nitro) = {"a"};
  b.keysOf(Key::Camera) = {"C"};
  b.buttonsOf(Key::Camera) = {"x"};
  b.keysOf(Key::Back) = {"Escape", "AC Back"};
  b.buttonsOf(Key::Back) = {"back", "b"};
  b.buttonsOf(Key::Pause) = {"start"};
  b.keysOf(Key::Reset) = {"R"};
  b.buttonsOf(Key::Reset) = {"y"};
  b.keysOf(Key::FrameStats) = {"F3"};
  // Sharing "Up" and "W" with Key::Up is no conflict, since conflicts() compares only rebindable
  // keys.
  b.keysOf(Key::MenuUp) = {"Up", "W"};
  b.buttonsOf(Key::MenuUp) = {"dpup"};
  b.keysOf(Key::MenuDown) = {"Down", "S"};
  b.buttonsOf(Key::MenuDown) = {"dpdown"};
  b.keysOf(Key::MenuLeft) = {"Left", "A"};
  b.buttonsOf(Key::MenuLeft) = {"dpleft"};
  b.keysOf(Key::MenuRight) = {"Right", "D"};
  b.buttonsOf(Key::MenuRight) = {"dpright"};
  b.keysOf(Key::Confirm) = {"Return", "Keypad Enter", "Space"};
  b.buttonsOf(Key::Confirm) = {"a"};
  // Tab and Shift+Tab are told apart by the backend (a modifier, not a binding).
  b.keysOf(Key::FocusNext) = {"Tab"};
  return b;
}

const std::vector<Key>& rebindable() {
  static const std::vector<Key> keys = {Key::Up,     Key::Down,      Key::Left,
                                        Key::Right,  Key::Handbrake, Key::Nitro,
                                        Key::Camera, Key::Back,      Key::Pause,
                                        Key::Reset};
  return keys;
}

std::string_view keyWord(Key k) {
  for (const KeyName& n : kNames)
    if (n.key == k) return n.word;
  return {};
}

std::string_view keyTitle(Key k) {
  for (const KeyName& n : kNames)
    if (n.key == k) return n.title;
  return {};
}

Key keyFromWord(std::string_view word) {
  for (const KeyName& n : kNames)
    if (n.word == word) return n.key;
  // Key::Count is one past the last index of the binding arrays, so check for it before calling
  // keysOf or buttonsOf.
  return Key::Count;
}

std::vector<BindingConflict> conflicts(const Bindings& b) {
  std::vector<BindingConflict> out;
  const std::vector<Key>& keys = rebindable();
  auto clash = [&](Key x, Key y, const std::vector<std::string>& xs,
                   const std::vector<std::string>& ys, std::string_view prefix) {
    // Adds one entry per shared name: if Handbrake and Nitro both had "Space" and "C", two entries
    // would result.
    for (const std::string& s : xs)
      if (std::find(ys.begin(), ys.end(), s) != ys.end())
        out.push_back({x, y, std::string(prefix) + s});
  };
  // Starting j at i + 1 skips a key against itself and the mirrored pair.
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      clash(keys[i], keys[j], b.keysOf(keys[i]), b.keysOf(keys[j]), "");
      // The prefix tells devices apart: a shared button "a" is reported as "pad a".
      clash(keys[i], keys[j], b.buttonsOf(keys[i]), b.buttonsOf(keys[j]), "pad ");
    }
  return out;
}

}  // namespace platform
