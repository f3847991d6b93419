// SPDX-License-Identifier: MIT
// Filling the level buttons' record lines whenever the level selection shows.
#include "frontend/level_records.h"

#include <algorithm>

#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/run_texts.h"

namespace {
constexpr std::int32_t kCars = 4;

// ms stays 0 while no car has a run, which is how line() knows to return nothing.
struct Best {
  std::int32_t ms = 0, medal = 0;
};
// Time and medal are judged apart and may come from different cars: 41020 ms with bronze and 45000
// ms with silver give 41020 and 2.
Best best(const platform::RunRecords& runs, std::int32_t level) {
  Best b;
  for (std::int32_t car = 1; car <= kCars; ++car) {
    const platform::RunRecord* r = runs.best(level, car);
    if (!r) continue;
    if (b.ms == 0 || r->timeMs < b.ms) b.ms = r->timeMs;
    // The clamp turns a stored medal of 7 into 3, so kMetal[m - 1] in onEnable stays inside its
    // three entries.
    b.medal = std::max(b.medal, std::clamp(r->medal, 0, 3));
  }
  return b;
}

// Bronze, silver and gold, as the medal icons show them.
constexpr glm::vec4 kMetal[] = {
    {0.80f, 0.50f, 0.20f, 1.0f}, {0.82f, 0.85f, 0.88f, 1.0f}, {0.96f, 0.82f, 0.25f, 1.0f}};
}  // namespace

std::string LevelRecords::line(const platform::RunRecords& runs, std::int32_t level) {
  const Best b = best(runs, level);
  if (b.ms == 0) return "";
  return b.medal > 0 ? medalText(b.medal) + " " + runTimeText(b.ms) : runTimeText(b.ms);
}

std::int32_t LevelRecords::medal(const platform::RunRecords& runs, std::int32_t level) {
  return best(runs, level).medal;
}

// Runs on enabling only, so a record made while the buttons show appears at the next enabling.
// Empty handles are skipped, but their entry still counts as a level.
void LevelRecords::onEnable() {
  for (std::size_t i = 0; i < records.size(); ++i)
    if (platform::Text* t = records[i].get())
      t->text = line(save().runs(), static_cast<std::int32_t>(i + 1));
  for (std::size_t i = 0; i < medals.size(); ++i)
    if (platform::Icon* icon = medals[i].get()) {
      const std::int32_t m = medal(save().runs(), static_cast<std::int32_t>(i + 1));
      icon->setEnabled(m > 0);
      if (m > 0) icon->color = kMetal[m - 1];
    }
}

STUNTDRIVE_REFLECT(LevelRecords) {
  r.field("records", &LevelRecords::records);
  r.field("medals", &LevelRecords::medals);
}
