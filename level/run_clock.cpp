// SPDX-License-Identifier: MIT
// Counting the run, showing it and its splits, and handing a finished run to the save.
#include "level/run_clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "level/checkpoint_controller.h"
#include "level/ghost_recorder.h"
#include "level/hand_over.h"
#include "level/level_ending.h"
#include "level/level_medals.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/run_texts.h"
#include "state/selection.h"

namespace {

// Times a run by counting fixed steps, which become milliseconds only when read. Counting starts
// once driving is handed over and stops for good when the level ends; only a finish goes on to
// finish(), which takes the medal and offers the run with its splits and ghost to the save.
// countsForBest_, decided on the first counted step, gates both the splits and that offer.
const glm::vec4 kAhead{0.18f, 0.8f, 0.44f, 1.0f};
const glm::vec4 kBehind{0.91f, 0.3f, 0.24f, 1.0f};
const glm::vec4 kNoBest{1.0f, 1.0f, 1.0f, 0.85f};

void show(platform::Text* t, bool on) {
  if (t) t->object().setActive(on);
}

}  // namespace

std::string RunClock::format(std::int32_t ms) { return runTimeText(ms); }

std::string RunClock::formatDelta(std::int32_t ms) {
  const char sign = ms < 0 ? '-' : '+';
  const std::int32_t a = std::abs(ms);
  char buf[32];
  // From a minute up the run time format takes over. Below it, -1234 ms gives "-1.23", with
  // hundredths cut rather than rounded, and 0 gives "+0.00".
  if (a >= 60000)
    std::snprintf(buf, sizeof buf, "%c%s", sign, format(a).c_str());
  else
    std::snprintf(buf, sizeof buf, "%c%d.%02d", sign, a / 1000, a / 10 % 100);
  return buf;
}

// Multiplying the whole count avoids the rounding error that adding up step times would gather:
// 150 steps of 0.02 s are 3000 ms.
std::int32_t RunClock::runMs() const {
  return static_cast<std::int32_t>(
      std::llround(static_cast<double>(steps_) * time().fixedDeltaTime * 1000.0));
}

void RunClock::onStart() {
  // Read at the start, before finish() can offer a run that replaces the stored best.
  if (const platform::RunRecord* best =
          save().runs().best(MainMenuSelection::levelNo, MainMenuSelection::carNumber))
    previousBestMs_ = best->timeMs;
  show(splitText.get(), false);
}

void RunClock::onFixedStep() {
  if (stopped_) return;
  // Checked before the count goes up, so the step that sees the end adds no time; stopped_ then
  // keeps finish() from running twice.
  if (levelHasEnded()) {
    stopped_ = true;
    if (currentLevelEnding()->finished()) finish();
    return;
  }
  if (!started_) {
    if (!drivingHandedOver()) return;
    // Asked here, not at start: the checkpoint controller places the car in its own start.
    const CheckpointController* c = object().getComponent<CheckpointController>();
    countsForBest_ = !(c && c->restartedAtSavedPose());
    started_ = true;
  }
  ++steps_;
}

void RunClock::finish() {
  finished_ = true;
  if (const LevelMedals* m = LevelMedals::Instance.get())
    medal_ = static_cast<std::int32_t>(m->medalFor(runMs()));
  // A run resumed at a saved pose still gets its medal, but is not offered as a best.
  if (!countsForBest_) return;
  platform::RunRecord run{runMs(), splits_, {}, medal_};
  if (const GhostRecorder* g = object().getComponent<GhostRecorder>()) run.ghost = g->recording();
  newBest_ =
      save().runs().offer(MainMenuSelection::levelNo, MainMenuSelection::carNumber, std::move(run));
}

void RunClock::onUpdate() {
  if (platform::Text* t = timeText.get()) t->text = format(runMs());
  if (splitLeft_ > 0.0f) {
    splitLeft_ -= deltaTime();
    if (splitLeft_ <= 0.0f) show(splitText.get(), false);
  }
}

void RunClock::onZoneEntered(platform::SceneObject& other) {
  if (!other.compareTag("SavePoint") || !started_ || stopped_ || !countsForBest_) return;
  // Driving through a save point again must not add a split, because splits are compared with the
  // best run's by position in the list.
  for (const auto& p : passed_)
    if (p.get() == &other) return;
  passed_.emplace_back(&other);
  splits_.push_back(runMs());
  showSplit(splits_.back());
}

void RunClock::showSplit(std::int32_t at) {
  platform::Text* t = splitText.get();
  if (!t) return;
  const platform::RunRecord* best =
      save().runs().best(MainMenuSelection::levelNo, MainMenuSelection::carNumber);
  // onZoneEntered has just added this split, so the list is not empty and the index cannot wrap.
  const std::size_t i = splits_.size() - 1;
  if (best && i < best->splitsMs.size()) {
    const std::int32_t delta = at - best->splitsMs[i];
    t->text = formatDelta(delta);
    // A tie counts as ahead. 12300 ms against 12500 gives -200, shown as "-0.20" in the ahead
    // colour.
    t->color = delta <= 0 ? kAhead : kBehind;
  } else {
    t->text = format(at);
    t->color = kNoBest;
  }
  show(t, true);
  splitLeft_ = splitSeconds;
}

STUNTDRIVE_REFLECT(RunClock) {
  r.field("timeText", &RunClock::timeText);
  r.field("splitText", &RunClock::splitText);
  r.field("splitSeconds", &RunClock::splitSeconds);
}
