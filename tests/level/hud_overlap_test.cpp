// SPDX-License-Identifier: MIT
// No two things a player sees in the level sit on each other unless one is meant to sit on the
// other, and none is cut off at the window's edge: every HUD state and every panel (its card
// included), at three window sizes. Meant to: a widget inside its
// own parent (a label on its button), the few placed over a card on purpose (listed below),
// and a panel over the HUD it covers, though never over the driving pads, which hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/world.h"
#include "platform/input/recording_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "tests/level/level_fixture.h"
#include "tests/support/ui_overlap.h"

namespace {

using level_testing::LevelScene;
using testing_support::overlaps;
using testing_support::SeenWidget;
using testing_support::underPath;

// Set over another on purpose: the hearts, the pickup icon and its count are the car's own
// references, drawn over the card's first two rows.
const std::vector<std::pair<std::string, std::string>> kMeantToSitOn = {
    {"GamePlayButtons/Hearts", "GamePlayButtons/Card"},
    {"GamePlayButtons/Diamond", "GamePlayButtons/Card"},
    {"GamePlayButtons/Coins", "GamePlayButtons/Card"},
    // the speed's fill over its track
    {"GamePlayButtons/Speedometer/Gauge", "GamePlayButtons/Speedometer/GaugeBack"},
};

bool isPanel(const std::string& path) {
  return underPath(path, "LevelUI") && path.find("Panel") != std::string::npos;
}
bool isPad(const std::string& path) { return underPath(path, "VkCanvas"); }

// The level-complete panel comes up over the reward panel, which stays up under it; it covers
// the reward panel whole (checked where both are up).
constexpr const char* kCompletePanel = "LevelUI/LevelCompletePanel";
constexpr const char* kRewardPanel = "LevelUI/RewardPanel";

// Meant to: listed above, the complete panel over the reward panel, or a panel over the HUD it
// covers (never over the pads, which hide).
bool meantInLevel(const SeenWidget& top, const SeenWidget& under) {
  for (const auto& [t, u] : kMeantToSitOn)
    if (underPath(top.path, t) && underPath(under.path, u)) return true;
  if (underPath(top.path, kCompletePanel) && underPath(under.path, kRewardPanel)) return true;
  return isPanel(top.path) && !isPanel(under.path) && !isPad(under.path);
}

enum class State {
  Intro,
  HandOver,
  Pads,
  Wheel,
  Stuck,
  Messages,
  Paused,
  Failed,
  Finished,
  Reward,
  Complete
};

const char* nameOf(State s) {
  const char* names[] = {"intro",    "hand-over", "driving on pads", "driving on the wheel",
                         "stuck",    "messages",  "paused",          "failed",
                         "finished", "reward",    "complete"};
  return names[static_cast<int>(s)];
}

class UiOverlap : public LevelScene,
                  public ::testing::WithParamInterface<std::tuple<State, glm::vec2>> {
 protected:
  platform::RecordingInput rec;

  void popUp(const std::string& path, const std::string& line) {
    w.at(path + "/Text").getComponent<platform::Text>()->text = line;
    w.at(path).setActive(true);
  }

  void reach(State s) {
    switch (s) {
      case State::Intro:
        w.seconds(3.0);
        break;
      case State::HandOver:
        w.seconds(10.6);
        break;
      case State::Pads:
        break;
      case State::Wheel:
        gp().ChangeControl();
        break;
      case State::Stuck:
        w.at("GamePlayButtons/StuckHint").setActive(true);
        break;
      case State::Messages:
        for (const char* m :
             {"LevelUI/CheckpointMsg", "LevelUI/WaitMsg", "GamePlayButtons/LifeLost/Cue"})
          w.at(m).setActive(true);
        // The stunt pop-ups at their longest: a jump's three tricks at once, and the combo.
        popUp("GamePlayButtons/Stunts/Trick", "AIR 2.4 s +480   2x FLIP +1,000   BARREL ROLL +400");
        popUp("GamePlayButtons/Stunts/Combo", "COMBO x3  5,640");
        break;
      case State::Paused:
        gp().Pause();
        break;
      case State::Failed:
        setKey("AutoStart", 2);
        player().LoseLife();
        w.seconds(2.5);
        break;
      case State::Finished:
        enter("Finish");
        w.seconds(0.5);
        break;
      case State::Reward:
        enter("Finish");
        w.seconds(2.0);
        break;
      case State::Complete:
        enter("Finish");
        w.seconds(2.0);
        gp().ClickOnConformed();
        w.seconds(1.0);
        // the longest line the run's figures and its stunts make
        w.at("LevelUI/LevelCompletePanel/RunResult/NewBest").setActive(true);
        w.at("LevelUI/LevelCompletePanel/RunResult/Stunts").getComponent<platform::Text>()->text =
            "STUNTS 123,450   BEST 123,450";
        break;
    }
  }
};

TEST_P(UiOverlap, NothingSitsOnAnythingElseOrLeavesTheWindow) {
  const auto& [state, size] = GetParam();
  w.host().inputSystem().setBackend(&rec);
  rec.resize(size);
  const bool intro = state == State::Intro || state == State::HandOver;
  if (!intro) setKey("CameraChecking", 1);
  startLevel(1);
  w.frames(2);
  reach(state);
  w.frames(2);
  for (const std::string& o : overlaps(world(), meantInLevel))
    ADD_FAILURE() << nameOf(state) << " at " << size.x << "x" << size.y << ": " << o;
  for (const std::string& cut : testing_support::offWindow(world(), size))
    ADD_FAILURE() << nameOf(state) << " at " << size.x << "x" << size.y << ": " << cut;
  const auto seen = testing_support::visibleWidgets(world());
  const auto panel = [&](const char* path) {
    return std::find_if(seen.begin(), seen.end(),
                        [&](const SeenWidget& s) { return s.path == path; });
  };
  if (const auto top = panel(kCompletePanel), under = panel(kRewardPanel);
      top != seen.end() && under != seen.end()) {
    const auto& t = top->rect;
    const auto& u = under->rect;
    EXPECT_TRUE(t.contains(u.min) && t.contains(u.max))
        << "the complete panel covers the reward panel whole at " << size.x << "x" << size.y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, UiOverlap,
    ::testing::Combine(
        ::testing::Values(State::Intro, State::HandOver, State::Pads, State::Wheel, State::Stuck,
                          State::Messages, State::Paused, State::Failed, State::Finished,
                          State::Reward, State::Complete),
        ::testing::Values(glm::vec2{1280, 720}, glm::vec2{1920, 1080}, glm::vec2{800, 600})));

}  // namespace
