// SPDX-License-Identifier: MIT
// The countdown. It tests the shown text, so the level fails in the first frame with less than
// half a second left; a limit that does not parse leaves the timer unable to fail the level.
#include "level/timer_test.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "level/game_play.h"
#include "level/level_ending.h"
#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "state/selection.h"

namespace {

// Limits of levels 1 to 12; the others keep the text their widget holds in the scene.
constexpr const char* kLimits[] = {"150", "100", "115", "100", "120", "100",
                                   "120", "120", "130", "100", "100", "100"};

// A decimal integer with optional sign and surrounding white space, as a whole.
bool parseLimit(const std::string& s, long& out) {
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
  if (*end != '\0') return false;
  out = v;
  return true;
}

}  // namespace

std::string TimerTest::format(float seconds) {
  const long whole = std::lround(seconds);  // halves away from zero
  char buf[32];
  // The sign stands before the two digits, as "-03" once the countdown has gone below zero.
  std::snprintf(buf, sizeof buf, whole < 0 ? "-%02ld" : "%02ld", whole < 0 ? -whole : whole);
  return buf;
}

void TimerTest::LevelsTimer() {
  const int n = MainMenuSelection::levelNo;
  if (n < 1 || n > 12) return;
  if (platform::Text* t = levelTime.get()) t->text = kLimits[n - 1];
}

void TimerTest::onStart() {
  LevelsTimer();
  platform::Text* t = levelTime.get();
  str = t ? t->text : std::string();
  long limit;
  if (!parseLimit(str, limit)) return;  // timer stays 0 and the level is never failed by time
  timer = static_cast<float>(limit);
  isTimer = true;
}

void TimerTest::onUpdate() {
  // The clock stops with the level: a finished level cannot run out of time behind its panel.
  if (levelHasEnded()) return;
  timer -= deltaTime();
  platform::Text* t = levelTime.get();
  if (!t) return;
  t->text = format(timer);
  if (t->text == "00" && isTimer) {
    log().line("Level is failed beacause time is finished.");
    isTimer = false;
    startSequence(loadFail(), "loadFail");
  }
}

platform::Sequence TimerTest::loadFail() {
  time().timeScale = 0.0;
  if (GamePlay* g = GamePlay::Instance.get()) g->LevelFail();
  co_return;
}

STUNTDRIVE_REFLECT(TimerTest) {
  r.field("levelTime", &TimerTest::levelTime).required();
  r.field("str", &TimerTest::str);
  r.field("timer", &TimerTest::timer);
  r.field("isTimer", &TimerTest::isTimer);
}
