// SPDX-License-Identifier: MIT
// Scenario commands for the ads service, the pointer on buttons and the sound checks.
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/ads/ad_service.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/host/game_host.h"
#include "platform/scenario/scenario.h"
#include "platform/scenario/scenario_support.h"
#include "platform/ui/button.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"

namespace platform {

namespace {

using R = CommandResult;

// The result says whether the word was recognised, and `out` carries its meaning: "notready"
// returns true with `out` false. On any other word `out` is left unwritten, so a caller may read
// it only after a true result.
bool readyWord(const std::string& w, bool& out) {
  if (w == "ready") return out = true, true;
  if (w == "notready") return out = false, true;
  return false;
}

// The command table lets one or two words through, so each branch tests the size before it looks
// at w[1]. A mix that fits no branch, such as `ads online ready`, changes nothing and gets the
// usage text. `ready` starts uninitialised and is read only where readyWord() has just succeeded.
R ads(GameHost& h, ScenarioState&, const CommandArgs& a) {
  AdService& s = h.ads();
  const auto& w = a.words;
  bool ready;
  if (w.size() == 1 && (w[0] == "online" || w[0] == "offline")) {
    s.setOnline(w[0] == "online");
  } else if (w.size() == 2 && w[0] == "rewarded" && readyWord(w[1], ready)) {
    s.setRewardedAvailable(ready);
  } else if (w.size() == 2 && w[0] == "interstitial" && readyWord(w[1], ready)) {
    s.setInterstitialAvailable(ready);
  } else if (w.size() == 2 && w[0] == "fullscreen" && readyWord(w[1], ready)) {
    s.setFullscreenAvailable(ready);
  } else if (w.size() == 2 && w[0] == "result" &&
             (w[1] == "finished" || w[1] == "skipped" || w[1] == "failed")) {
    s.setNextRewardResult(w[1] == "finished"  ? AdService::RewardResult::Finished
                          : w[1] == "skipped" ? AdService::RewardResult::Skipped
                                              : AdService::RewardResult::Failed);
  } else {
    return R::invalid(
        "ads online|offline | ads rewarded|interstitial|fullscreen ready|notready | "
        "ads result finished|skipped|failed");
  }
  return R::ok();
}

// The widget a scripted pointer aims at: the one on the path's object.
bool aim(GameHost& h, const CommandArgs& a, Button*& own, glm::vec2& point, R& r) {
  PathTarget t;
  if (!target(h, a.words[0], t, r)) return false;
  // `own` is written before the checks below and may be null when this returns false; callers use
  // it and `point` only after true.
  own = t.object->getComponent<Button>();
  const Widget* w = t.object->getComponent<Widget>();
  if (!own || !w) {
    r = R::invalid(a.words[0] + " carries no button with a widget to aim at");
    return false;
  }
  // A hidden target is a failed expectation (exit code 1 from a scenario run), while a path
  // without a button is a mistake in the script (exit code 2).
  if (!t.object->activeInHierarchy()) {
    r = R::failed(a.words[0] + " to be shown", "it hidden");
    return false;
  }
  point = widgetCentre(*w);
  return true;
}

// The button the menus' focus is on (Return or a pad's A would press it).
R expectFocus(GameHost& h, ScenarioState&, const CommandArgs& a) {
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  // Null when no button has the focus; the message then says "no button".
  const Button* focused = h.world().context<FocusState>().focused.get();
  if (focused && &focused->object() == t.object) return R::ok();
  return R::failed("the focus on " + a.words[0],
                   focused ? focused->object().path() : std::string("no button"));
}

// As a pointer would: the press lands on whatever button is on top at the button's centre,
// so a button under a covering image is not pressed.
R click(GameHost& h, ScenarioState&, const CommandArgs& a) {
  Button* own;
  glm::vec2 p;
  R r;
  if (!aim(h, a, own, p, r)) return r;
  // `b` may be another button than `own`, or null. With null nothing is tapped and the command
  // still succeeds, so a script that cares about the effect has to check it with an expect line.
  if (Button* b = buttonAt(h.world(), p)) b->tap();
  return R::ok();
}

// The first half of a click: it aims as click does but sends only pointerDown(), so frames can
// pass with the button held before a `release` line.
R press(GameHost& h, ScenarioState&, const CommandArgs& a) {
  Button* own;
  glm::vec2 p;
  R r;
  if (!aim(h, a, own, p, r)) return r;
  if (Button* b = buttonAt(h.world(), p)) b->pointerDown();
  return R::ok();
}

// It does not go through aim(), which fails on a hidden object: a button that was hidden while
// held must still get its pointerUp(). In that case `over` is false and buttonAt() is not asked.
R release(GameHost& h, ScenarioState&, const CommandArgs& a) {
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  Button* own = t.object->getComponent<Button>();
  const Widget* w = t.object->getComponent<Widget>();
  if (!own || !w) return R::invalid(a.words[0] + " carries no button with a widget to aim at");
  // The release goes to the button that took the press; it clicks when still over it.
  const bool over = t.object->activeInHierarchy() && buttonAt(h.world(), widgetCentre(*w)) == own;
  own->pointerUp(over);
  return R::ok();
}

// The count must match exactly, and it is read at the moment the line runs, so a sound started by
// a later frame needs a `wait` or `frames` line first.
R expectSound(GameHost& h, ScenarioState&, const CommandArgs& a) {
  PathTarget t;
  R r;
  if (!target(h, a.words[0], t, r)) return r;
  std::int64_t want;
  if (!parseInteger(a.words[1], want)) return R::invalid("a play count is an integer");
  AudioSource* src = componentOf<AudioSource>(t);
  if (!src) return R::failed(a.words[0] + " to carry an AudioSource", "none");
  if (src->playCount() != want)
    return R::failed(a.words[0] + " played " + a.words[1] + " times",
                     std::to_string(src->playCount()));
  return R::ok();
}

R expectVolume(GameHost& h, ScenarioState&, const CommandArgs& a) {
  double want;
  if (!parseNumber(a.words[0], want)) return R::invalid("a volume is a number");
  const double got = h.audio().volume;
  // The tolerance absorbs rounding: 0.7 held in single precision is about 1.2e-8 away from the 0.7
  // parsed here and passes, while 0.71 fails.
  if (std::abs(got - want) > 1e-6) return R::failed("volume " + a.words[0], formatNumber(got));
  return R::ok();
}

R expectAudioPause(GameHost& h, ScenarioState&, const CommandArgs& a) {
  bool want;
  if (!parseBool(a.words[0], want)) return R::invalid("expected true or false");
  const bool got = h.audio().paused;
  if (got != want)
    return R::failed(std::string("audio pause ") + a.words[0], got ? "true" : "false");
  return R::ok();
}

// Both forms need three words although the table admits two; a two-word line falls through to the
// usage text. The size is tested before w[2] is read.
R expectAds(GameHost& h, ScenarioState&, const CommandArgs& a) {
  const AdService& s = h.ads();
  const auto& w = a.words;
  if (w[0] == "banner" && w.size() == 3 && (w[1] == "top" || w[1] == "large") &&
      (w[2] == "shown" || w[2] == "hidden")) {
    const bool got = w[1] == "top" ? s.topBannerShown() : s.largeBannerShown();
    if (got != (w[2] == "shown"))
      return R::failed(w[1] + " banner " + w[2], got ? "shown" : "hidden");
    return R::ok();
  }
  std::int64_t want;
  if (w[0] == "shown" && w.size() == 3 && parseInteger(w[2], want) &&
      (w[1] == "interstitial" || w[1] == "fullscreen" || w[1] == "rewarded")) {
    // The condition above admits just three kinds, so the last arm can only be "rewarded". With
    // one ad shown, `expect ads shown rewarded 2` fails as "2 rewarded shown" against "1".
    const std::int32_t got = w[1] == "interstitial" ? s.interstitialsShown()
                             : w[1] == "fullscreen" ? s.fullscreensShown()
                                                    : s.rewardedShown();
    if (got != want) return R::failed(w[2] + " " + w[1] + " shown", std::to_string(got));
    return R::ok();
  }
  return R::invalid(
      "expect ads banner top|large shown|hidden | expect ads shown "
      "interstitial|fullscreen|rewarded COUNT");
}

}  // namespace

// The two numbers are the fewest and most words allowed after the key. ScenarioRunner::parse()
// enforces them before a handler runs, which is why handlers index a.words up to the minimum
// unchecked; lowering a minimum means adding a size test to its handler.
void addMenuCommands(CommandTable& t) {
  t.add({"ads", 1, 2, ads});
  t.add({"click", 1, 1, click});
  t.add({"expect focus", 1, 1, expectFocus});
  t.add({"press", 1, 1, press});
  t.add({"release", 1, 1, release});
  t.add({"expect sound", 2, 2, expectSound});
  t.add({"expect volume", 1, 1, expectVolume});
  t.add({"expect audiopause", 1, 1, expectAudioPause});
  t.add({"expect ads", 2, 3, expectAds});
}

}  // namespace platform
