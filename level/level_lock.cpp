// Replaying a level below the highest open one neither writes the key nor reports anything.
#include "level/level_lock.h"

#include <string>

#include "platform/analytics/analytics_service.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"
#include "state/selection.h"

void LevelLock::onEnable() {
  const std::int32_t open = save().get(keys::levels);
  const std::int32_t n = MainMenuSelection::levelNo;
  if (open >= n + 1) return;
  save().set(keys::levels, n + 1);
  if (platform::AnalyticsService* a = services().analytics) {
    a->customEvent("Levels_complete_" + std::to_string(n), time().time);
    a->levelComplete("level", n, time().time);
  }
}

STUNTDRIVE_REFLECT(LevelLock) {}
