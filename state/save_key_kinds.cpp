// SPDX-License-Identifier: MIT
// The merge kind of each key in save_keys.h.
#include "state/save_key_kinds.h"

#include "state/save_keys.h"

platform::SaveKeyKind saveKeyKind(std::string_view key) {
  using Kind = platform::SaveKeyKind;
  // Coins are earned and spent: the file's purse plus what this session made of its own.
  if (key == keys::coins) return Kind::Balance;
  // Unlocked levels, bought cars and pickups collected are never taken back.
  for (std::string_view grows : {keys::levels, keys::diamonds, keys::car1, keys::car2, keys::car3})
    if (key == grows) return Kind::GrowsOnly;
  // Switches and the state of the attempt under way: what this session chose last.
  return Kind::Setting;
}
