// SPDX-License-Identifier: MIT
// Replaying a level below the highest open one neither writes the key nor reports anything.
#include "level/level_lock.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/analytics/analytics_service.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"
#include "state/selection.h"

void LevelLock::onEnable() {
  const std::int32_t open = save().get(keys::levels);
  const std::int32_t n = MainMenuSelection::levelNo;
  // In 64 bits, and never past what the key can hold: a level number set from outside (a
  // scenario) may be INT_MAX.
  const std::int64_t next = std::int64_t{n} + 1;
  if (open >= next || next > std::numeric_limits<std::int32_t>::max()) return;
  save().set(keys::levels, static_cast<std::int32_t>(next));
  if (platform::AnalyticsService* a = services().analytics) {
    a->customEvent("Levels_complete_" + std::to_string(n), time().time);
    a->levelComplete("level", n, time().time);
  }
}

STUNTDRIVE_REFLECT(LevelLock) {}
