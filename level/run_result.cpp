// SPDX-License-Identifier: MIT
// Reading the finished run off the car's clock and the save's best for the complete panel.
#include "level/run_result.h"

#include "level/level_medals.h"
#include "level/run_clock.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/selection.h"

namespace {
void say(const platform::Handle<platform::Text>& t, const std::string& s) {
  if (platform::Text* text = t.get()) text->text = s;
}
}  // namespace

// The line is filled whether or not a finished run exists: without one the run reads "RUN -". The
// best comes from the save and is looked up on its own, so it shows even then.
void RunResult::onEnable() {
  const RunClock* clock = RunClock::Instance.get();
  // Every later use of clock is guarded by counted, which is false for a null clock.
  const bool counted = clock && clock->finishedRun();
  say(timeText, counted ? "RUN " + RunClock::format(clock->runMs()) : "RUN -");
  const platform::RunRecord* best =
      save().runs().best(MainMenuSelection::levelNo, MainMenuSelection::carNumber);
  say(bestText, best ? "BEST " + RunClock::format(best->timeMs) : "BEST -");
  // An uncounted run leaves the name empty, which the next line turns into "NO MEDAL".
  const std::string medal = counted ? LevelMedals::name(static_cast<Medal>(clock->medal())) : "";
  say(medalText, medal.empty() ? "NO MEDAL" : medal);
  if (platform::SceneObject* o = newBest.get()) o->setActive(counted && clock->newBest());
}

STUNTDRIVE_REFLECT(RunResult) {
  r.field("timeText", &RunResult::timeText).required();
  r.field("bestText", &RunResult::bestText).required();
  r.field("medalText", &RunResult::medalText).required();
  r.field("newBest", &RunResult::newBest).required();
}
