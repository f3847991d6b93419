// SPDX-License-Identifier: MIT
// Lock display: re-read every frame, so a raised key shows without reopening the panel.
#include "frontend/level_lock_images.h"

#include <string>

#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"

void LevelLockImages::onWake() { Instance = this; }

void LevelLockImages::onStart() {
  const std::int32_t a = save().get(keys::levels);
  log().line("No: " + std::to_string(a));
  unlock(a);
}

void LevelLockImages::onUpdate() { unlock(save().get(keys::levels)); }

void LevelLockImages::unlock(std::int32_t a) {
  // Entries 0 to a - 2; a value past the list hides them all and touches nothing beyond.
  for (std::int64_t i = 0;
       i <= static_cast<std::int64_t>(a) - 2 && i < static_cast<std::int64_t>(levels.size()); ++i)
    if (levels[static_cast<std::size_t>(i)]) levels[static_cast<std::size_t>(i)]->setActive(false);
}

STUNTDRIVE_REFLECT(LevelLockImages) { r.field("levels", &LevelLockImages::levels); }
