// SPDX-License-Identifier: MIT
// Reading the finished run's stunt score and the save's best for the complete panel.
#include "level/stunt_result.h"

#include "level/stunt_score.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/selection.h"

void StuntResult::onEnable() {
  platform::Text* t = line.get();
  if (!t) return;
  const StuntScore* s = StuntScore::Instance.get();
  const std::int32_t score = s && s->finishedRun() ? s->score() : 0;
  const std::int32_t best =
      save().runs().bestStunts(MainMenuSelection::levelNo, MainMenuSelection::carNumber);
  t->text = "STUNTS " + StuntScore::points(score) + "   " +
            (s && s->newBest() ? std::string("NEW BEST")
                               : "BEST " + (best > 0 ? StuntScore::points(best) : "-"));
}

STUNTDRIVE_REFLECT(StuntResult) { r.field("line", &StuntResult::line).required(); }
