// SPDX-License-Identifier: MIT
// How a value this session changed is reconciled with the value found in the file, when the
// session played on without having read the file (it was locked, unreadable or its log unusable
// at start) or the file was changed by someone else while the session could not write it.
//
// Progress never goes backwards: a key that only grows keeps the larger value, a balance keeps
// what the file holds plus what the session earned or spent, and a setting keeps the session's
// choice. Keys the session did not change always take the file's value.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

enum class SaveKeyKind {
  Setting,    // the session's value wins if the session changed it
  GrowsOnly,  // unlocked levels, bought items, counters: the larger value wins
  Balance,    // a purse: the file's value plus the session's net change
};

// The game says which of its keys are which; a store without a rule treats all as settings.
using SaveKeyKinds = std::function<SaveKeyKind(std::string_view key)>;

// `file`: the value in the file now; `base`: what the session believed the file held when it
// first changed the key (0 when it had not read the file); `session`: the session's value.
std::int32_t mergeSavedValue(SaveKeyKind kind, std::int32_t file, std::int32_t base,
                             std::int32_t session);

}  // namespace platform
