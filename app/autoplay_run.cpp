// SPDX-License-Identifier: MIT
// Watching an autopilot run: the level records, the event lines and the way from one level to
// the next.
#include "app/autoplay_run.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "level/game_play.h"
#include "level/level_end_rewards.h"
#include "level/level_medals.h"
#include "level/level_seletion.h"
#include "level/run_clock.h"
#include "level/timer_test.h"
#include "platform/ui/button.h"
#include "state/save_keys.h"
#include "state/selection.h"

namespace {

// Follows a run by polling once per frame: it compares the world's load count, the autopilot's
// zone entries, the save store and the panels with what it last saw, and reports the differences.
// A level's record opens on the first watched frame of the level scene, is updated in place and is
// closed into the results as a success or with a reason. Closing it also decides whether the run
// is done or which level the menu must start next.
constexpr int kMenuScene = 1;
constexpr int kLevelScene = 2;
constexpr int kLastLevel = 20;

bool shown(const platform::Handle<platform::SceneObject>& o) {
  const platform::SceneObject* s = o.get();
  return s && s->activeInHierarchy();
}

void collectTagged(platform::SceneObject& o, std::string_view tag,
                   std::vector<platform::Handle<platform::SceneObject>>& out) {
  if (o.compareTag(tag)) out.emplace_back(&o);
  for (const auto& ch : o.children()) collectTagged(*ch, tag, out);
}

// The score reveal has paid out once its last row is shown.
bool scorePaid(const GamePlay& g) {
  const platform::SceneObject* panel = g.levelCompletePanel.get();
  const TextShowing* score = panel ? panel->getComponent<TextShowing>() : nullptr;
  // Without a TextShowing on the panel there are no rows to wait for, so the panel itself being
  // shown is enough.
  return score ? shown(score->Text4) : shown(g.levelCompletePanel);
}

std::string seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", t);
  return buf;
}

}  // namespace

AutoplayRun::AutoplayRun(platform::GameHost& host, Settings settings)
    : host_(host), settings_(settings) {}

// The host's callback holds a bare pointer to this run, so it must be cleared before the run goes;
// a run driven by direct afterFrame() calls leaves the host's callback alone.
AutoplayRun::~AutoplayRun() {
  if (following_) host_.afterFrame = nullptr;
}

std::unique_ptr<AutoplayRun> AutoplayRun::follow(platform::GameHost& host, Settings settings) {
  auto run = std::make_unique<AutoplayRun>(host, settings);
  run->following_ = true;
  // Replaces whatever callback the host had; the run sits behind a unique_ptr, so its address
  // holds while ownership moves.
  host.afterFrame = [r = run.get()] { r->afterFrame(); };
  return run;
}

int AutoplayRun::finish() {
  if (settings_.out && !results_.empty())
    std::fprintf(settings_.out, "\n%s", resultsTable(results_).c_str());
  for (const LevelResult& r : results_)
    if (!r.finished) return 1;
  return 0;
}

double AutoplayRun::now() const { return host_.world().time().time; }

void AutoplayRun::say(const std::string& line) {
  if (!settings_.out) return;
  std::fprintf(settings_.out, "%s\n", line.c_str());
  std::fflush(settings_.out);
}

void AutoplayRun::afterFrame() {
  platform::World& w = host_.world();
  if (w.loadCount() != loadsSeen_) {
    // A load happens at the end of a frame; the new scene's starts run in the next one. The
    // first scene was loaded before the first frame.
    loadedAt_ = loadsSeen_ == 0 ? now() - w.time().deltaTime : now();
    loadsSeen_ = w.loadCount();
    zonesSeen_ = 0;
    // Next (or a reload) after the finish: the result is in even if the score was not shown.
    if (playing_ && current_.finished) endLevel({});
    // Cleared only by a load that brings up the level scene, so a detour through the menu keeps
    // the old result closed until the next level is there.
    if (leaving_ && w.activeSceneIndex() == kLevelScene) leaving_ = false;
    // Later loads wait a frame, because the new scene's starts have not run yet; the first load is
    // seen after them and goes on.
    if (loadsSeen_ > 1) return;
  }
  if (done_) return;
  if (w.activeSceneIndex() == kMenuScene) return pickInMenu();
  if (!pilot_) {
    pilot_ = Autopilot::attachToPlayer(w);
    if (Autopilot* p = pilot_.get()) p->pressNext = settings_.allLevels;
  }
  if (w.activeSceneIndex() != kLevelScene || leaving_) return;
  if (!playing_) beginLevel();
  watchLevel();
}

platform::SceneObject* AutoplayRun::levelRoot() const {
  const LevelSeletion* s = LevelSeletion::Instance.get();
  // Level 1 is index 0; a level of 0 wraps to a huge index and fails the bounds test, giving
  // nullptr.
  const std::size_t i = static_cast<std::size_t>(current_.level - 1);
  return s && i < s->levels.size() ? s->levels[i].get() : nullptr;
}

void AutoplayRun::beginLevel() {
  platform::SaveStore& save = host_.save();
  current_ = {};
  current_.level = MainMenuSelection::levelNo;
  current_.car = MainMenuSelection::carNumber;
  if (car_ == 0) car_ = current_.car;
  // Only an active timer sets a limit; without one the level falls under giveUpAfter instead.
  if (const TimerTest* t = TimerTest::Instance.get(); t && t->object().activeInHierarchy())
    current_.limit = std::atoi(t->str.c_str());
  savePoints_.clear();
  if (platform::SceneObject* root = levelRoot()) collectTagged(*root, "SavePoint", savePoints_);
  current_.savePointsOnTrack = static_cast<int>(savePoints_.size());
  if (const Autopilot* p = pilot_.get()) current_.trackLength = p->trackLength();
  if (const LevelMedals* m = LevelMedals::Instance.get()) current_.par = m->par;
  playing_ = true;
  // Time counts from the load, not from this frame: loaded at 12.50 and over the line at 60.50 is
  // 48.00 s.
  startedAt_ = loadedAt_;
  coinsAtStart_ = coinsSeen_ = save.get(keys::coins);
  livesSeen_ = save.get(keys::autoStart);
  diamondsAtStart_ = save.get(keys::diamonds);
  char buf[160];
  std::snprintf(buf, sizeof buf, "level %d started: car %d, time limit %s, %d save points",
                current_.level, current_.car,
                current_.limit ? (std::to_string(*current_.limit) + " s").c_str() : "none",
                current_.savePointsOnTrack);
  say(buf);
}

// Takes in the frame's events first and judges after, so a finish and a fail panel seen in the
// same frame count as a finish.
void AutoplayRun::watchLevel() {
  platform::SaveStore& save = host_.save();
  const double t = now() - startedAt_;
  const std::string at = "  [" + seconds(t) + "] ";
  if (Autopilot* p = pilot_.get()) {
    if (current_.trackLength <= 0.0) current_.trackLength = p->trackLength();
    // Each entry is handled once and timed by its own stamp rather than by the current frame.
    for (; zonesSeen_ < p->zones().size(); ++zonesSeen_) {
      const Autopilot::ZoneEntry& z = p->zones()[zonesSeen_];
      const std::string when = "  [" + seconds(z.time - startedAt_) + "] ";
      if (z.tag == "half") {
        if (!current_.halfWay) say(when + "half-way");
        current_.halfWay = true;
      } else if (z.tag == "GameOver") {
        ++current_.crashZones;
      } else if (z.tag == "fire") {
        ++current_.fires;
        say(when + "into the fire");
      } else if (z.tag == "Finish" && !current_.finished) {
        current_.time = z.time - startedAt_;
        current_.finished = true;
        const std::string of =
            current_.limit ? " of " + std::to_string(*current_.limit) + " s limit" : " (no limit)";
        say(when + "finished in " + seconds(current_.time) + of);
      }
    }
  }
  // A passed save point switches itself off for the rest of the load; a pickup counts itself.
  if (levelRoot()) {
    const auto on = std::count_if(savePoints_.begin(), savePoints_.end(),
                                  [](const auto& p) { return shown(p); });
    // With 8 save points and 5 still on, 3 are passed; if 1 was told before, the loop below tells
    // 2 and 3.
    const int passed = current_.savePointsOnTrack - static_cast<int>(on);
    for (; current_.savePoints < passed;)
      say(at + "save point " + std::to_string(++current_.savePoints) + " passed");
  }
  current_.pickups = save.get(keys::diamonds) - diamondsAtStart_;
  const std::int32_t lives = save.get(keys::autoStart);
  // The stored number counts lives used, so going from 0 to 1 reports 2 left; a drop only moves
  // the baseline.
  if (lives > livesSeen_) {
    current_.livesLost += lives - livesSeen_;
    say(at + "life lost (" + std::to_string(3 - lives) + " left)");
  }
  livesSeen_ = lives;
  const std::int32_t coins = save.get(keys::coins);
  if (coins != coinsSeen_) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "coins %+d (now %d)", coins - coinsSeen_, coins);
    say(at + buf);
    coinsSeen_ = coins;
  }

  // Read before any endLevel below, which copies the record; later changes would not reach
  // results_.
  if (const RunClock* clock = RunClock::Instance.get(); clock && clock->finishedRun()) {
    current_.runTime = clock->runMs() / 1000.0;
    current_.medal = LevelMedals::name(static_cast<Medal>(clock->medal()));
  }
  const GamePlay* g = GamePlay::Instance.get();
  // Held open until the score is paid, so the coins it brings are in the balance endLevel reads.
  if (current_.finished) {
    if (g && scorePaid(*g)) endLevel({});
    return;
  }
  if (g && shown(g->levelFailPanel)) {
    std::string why = "the level failed";
    // The first match wins: a level in which the car entered both a fire and a crash zone reports
    // fire.
    if (current_.fires > 0)
      why = "fire";
    else if (const TimerTest* timer = TimerTest::Instance.get();
             timer && current_.limit && !timer->isTimer)
      why = "time up";
    else if (current_.crashZones > 0)
      why = "out of lives";
    return endLevel(why);
  }
  const Autopilot* p = pilot_.get();
  if (p && p->stalledFor() > settings_.stalledLimit) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "stuck at %.0f m of %.0f m", p->distance(), p->trackLength());
    return endLevel(buf);
  }
  if (!current_.limit && t > settings_.giveUpAfter)
    return endLevel("no finish after " + seconds(t));
}

void AutoplayRun::endLevel(std::string failure) {
  const bool finished = failure.empty();
  current_.finished = finished;
  if (!finished) {
    current_.time = now() - startedAt_;
    current_.reason = std::move(failure);
  }
  // Both rewards and put-backs show in the difference: 500 at the start and 620 now is +120.
  current_.coins = host_.save().get(keys::coins) - coinsAtStart_;
  results_.push_back(current_);
  say(levelLine(current_));
  playing_ = false;
  leaving_ = true;
  pilot_ = nullptr;
  const bool more = settings_.allLevels && current_.level < kLastLevel;
  done_ = !more;
  // After level 10 this is 11; after level 20, or in a one-level run, it is 0, which pickInMenu
  // takes as nothing to start.
  nextLevel_ = more ? current_.level + 1 : 0;
  if (more && !finished) leaveAfterFailure();
}

void AutoplayRun::leaveAfterFailure() {
  // As a player gives up: the fail panel's Menu button, or pause and Menu when the level has
  // not failed on its own (a car that cannot get on).
  platform::World& w = host_.world();
  const GamePlay* g = GamePlay::Instance.get();
  if (!g) return;
  if (!shown(g->levelFailPanel))
    if (platform::SceneObject* hud = w.findRoot("GamePlayButtons"))
      if (platform::Button* pause = platform::findButton(*hud, "Pause")) pause->tap();
  for (const auto* panel : {&g->levelFailPanel, &g->pausePanel})
    if (shown(*panel))
      if (platform::Button* menu = platform::findButton(*panel->get(), "Menu")) {
        menu->tap();
        return;
      }
}

void AutoplayRun::pickInMenu() {
  // UINT64_MAX in askedIn_ means no visit was asked yet; a pending load also blocks, as the scene
  // is about to change.
  if (nextLevel_ <= 0 || askedIn_ == loadsSeen_ || host_.world().loadPending()) return;
  // The level's button in the level selection, clicked; it starts the level's loading screen.
  // The menu's start chooses car 1; a player would pick the same car in the garage again.
  if (car_ != 0) MainMenuSelection::carNumber = car_;
  const std::string word = "level" + std::to_string(nextLevel_);
  // If no root has the button, askedIn_ keeps its value and the next frame searches again.
  for (const auto& root : host_.world().roots())
    if (platform::Button* b = platform::findButton(*root, "MenuSelection", word)) {
      b->onClick().invoke(host_.world());
      askedIn_ = loadsSeen_;  // once per visit: the loading screen takes it from here
      return;
    }
}
