// SPDX-License-Identifier: MIT
// Medal targets: which medal a run time earns.
#include "level/level_medals.h"

#include <cmath>

#include "platform/engine/reflection.h"
#include "state/run_texts.h"

Medal LevelMedals::medalFor(std::int32_t ms) const {
  // Targets are whole hundredths in the files; compare in hundredths so 33.40 earns 33.40.
  const auto target = [](float s) { return static_cast<std::int32_t>(std::lround(s * 100.0f)); };
  const std::int32_t cs = ms / 10;
  if (ms <= 0) return Medal::None;
  if (cs <= target(gold)) return Medal::Gold;
  if (cs <= target(silver)) return Medal::Silver;
  if (cs <= target(bronze)) return Medal::Bronze;
  return Medal::None;
}

std::string LevelMedals::name(Medal m) { return medalText(static_cast<std::int32_t>(m)); }

STUNTDRIVE_REFLECT(LevelMedals) {
  r.field("par", &LevelMedals::par);
  r.field("gold", &LevelMedals::gold);
  r.field("silver", &LevelMedals::silver);
  r.field("bronze", &LevelMedals::bronze);
}
