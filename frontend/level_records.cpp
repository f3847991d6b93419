// SPDX-License-Identifier: MIT
// Filling the level buttons' record lines whenever the level selection shows.
#include "frontend/level_records.h"

#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/run_texts.h"

namespace {
constexpr std::int32_t kCars = 4;
}  // namespace

std::string LevelRecords::line(const platform::RunRecords& runs, std::int32_t level) {
  std::int32_t bestMs = 0, medal = 0;
  for (std::int32_t car = 1; car <= kCars; ++car) {
    const platform::RunRecord* r = runs.best(level, car);
    if (!r) continue;
    if (bestMs == 0 || r->timeMs < bestMs) bestMs = r->timeMs;
    medal = std::max(medal, std::clamp(r->medal, 0, 3));
  }
  if (bestMs == 0) return "";
  return medal > 0 ? medalText(medal) + " " + runTimeText(bestMs) : runTimeText(bestMs);
}

void LevelRecords::onEnable() {
  for (std::size_t i = 0; i < records.size(); ++i)
    if (platform::Text* t = records[i].get())
      t->text = line(save().runs(), static_cast<std::int32_t>(i + 1));
}

STUNTDRIVE_REFLECT(LevelRecords) { r.field("records", &LevelRecords::records); }
