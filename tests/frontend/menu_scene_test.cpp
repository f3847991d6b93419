// SPDX-License-Identifier: MIT
// The menu scene file's wiring: its buttons call what exists and send every command word.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/audio/offline_audio.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"
#include "tests/frontend/menu_fixture.h"
#include "tests/support/signal.h"

namespace {

using MenuSceneFile = MenuScene;

TEST_F(MenuSceneFile, EveryButtonBindingCanBeCalled) {
  int buttons = 0;
  w.world().forEachComponent([&](platform::Component& c) {
    auto* b = dynamic_cast<platform::Button*>(&c);
    if (!b) return;
    ++buttons;
    for (const platform::ButtonBinding& binding : {b->onClick(), b->onPress(), b->onRelease()}) {
      if (!binding.empty()) {
        EXPECT_EQ(binding.problem(w.world()), "") << b->object().path();
      }
    }
    EXPECT_FALSE(b->onClick().empty() && b->onPress().empty())
        << b->object().path() << " does nothing";
  });
  EXPECT_GT(buttons, 0);
}

TEST_F(MenuSceneFile, ButtonsSendEachOfTheFortyFiveWords) {
  std::set<std::string> want = {
      "play",          "backfromcar", "select",      "backmodepnl", "freemode",
      "backfromlevel", "checkpoint",  "challenging", "free",        "backfrommode",
      "missions",      "agree",       "setting",     "cont",        "tilt",
      "steer",         "touch",       "soundon",     "soundoff",    "exit",
      "yes",           "no",          "rateus",      "more",        "policy"};
  for (int n = 1; n <= 20; ++n) want.insert("level" + std::to_string(n));
  ASSERT_EQ(want.size(), 45u);
  std::set<std::string> sent;
  w.world().forEachComponent([&](platform::Component& c) {
    auto* b = dynamic_cast<platform::Button*>(&c);
    if (b && b->clickOperation == "MenuSelection") sent.insert(b->clickText);
  });
  EXPECT_EQ(sent, want);
}

TEST_F(MenuSceneFile, PanelsAreTheMenuObjectsTenChildren) {
  platform::SceneObject& m = w.at("Menu");
  ASSERT_EQ(m.childCount(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.child(i)->activeSelf(), i <= 1) << m.child(i)->name();
}

// The menu's music follows the sound button: the "soundon" face silences the game.
TEST_F(MenuSceneFile, TheMusicPlaysUntilTheSoundIsSwitchedOff) {
  using namespace signal_check;
  platform::OfflineAudio ears(w.world());
  w.seconds(2);
  EXPECT_GT(rms(slice(ears.samples(), 0.5, 2.0)), 0.01f);
  say("soundon");
  w.seconds(1);
  EXPECT_EQ(peak(slice(ears.samples(), 2.5, 3.0)), 0.0f);
  say("soundoff");
  w.seconds(1);
  EXPECT_GT(rms(slice(ears.samples(), 3.5, 4.0)), 0.01f);
}

// Missions open over the main panel, then the back key opens the quit panel with the missions
// still up (the dispatcher's rules): the quit panel is drawn, and pressed, on top.
TEST_F(MenuSceneFile, TheQuitPanelIsOnTopOfTheMissionsPanel) {
  say("missions");
  w.host().input().setHeld(platform::Key::Back, true);
  w.frames(1);
  w.host().input().setHeld(platform::Key::Back, false);
  ASSERT_TRUE(panel(3).activeInHierarchy());
  ASSERT_TRUE(panel(5).activeInHierarchy());
  const auto centre = [&](const char* path) {
    return platform::widgetCentre(*w.at(path).getComponent<platform::Widget>());
  };
  EXPECT_EQ(platform::buttonAt(w.world(), centre("Menu/MissionsPanel/Agree")), nullptr);
  EXPECT_EQ(platform::buttonAt(w.world(), centre("Menu/QuitPanel/Yes")),
            w.at("Menu/QuitPanel/Yes").getComponent<platform::Button>());
}

}  // namespace
