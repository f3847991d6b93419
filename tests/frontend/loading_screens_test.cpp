// SPDX-License-Identifier: MIT
// The boot splash and the two loading screens: bar, percentage, "DONE!", and when they load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/loading1.h"
#include "frontend/loading2.h"
#include "frontend/loading_splash1.h"
#include "platform/app/app_services.h"
#include "platform/save/save_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/save_keys.h"
#include "tests/support/test_world.h"

using platform::Image;
using platform::SceneObject;
using platform::Text;
using testing_support::TestWorld;

namespace {

// Watches the progress displays in two ways. Bar builds one by hand in a world whose scene
// provider records the requested index and refuses it, so the display is still there after it has
// asked for the next scene. The other tests run a TestWorld and check when the menu scene arrives
// and what is left in the save, the clock and the cursor. In a Bar test the constructor does all
// the wiring, then each frame() advances a fixed sixtieth of a second and the text, fill and
// requests are read back.
constexpr double kFrame = 1.0 / 60;

// A progress display built in code, in a world whose scene loads are only recorded.
template <class Display>
struct Bar {
  platform::Log log;
  platform::SaveStore save;
  platform::AppServices app;
  // The world is handed pointers to log, save and app, so those members must stay declared above
  // it: they are then built before it and destroyed after it.
  platform::World world{[this] {
    platform::Services s;
    s.save = &save;
    s.log = &log;
    s.app = &app;
    return s;
  }()};
  std::vector<int> requests;  // build indexes asked for, one entry per frame that asked
  Display* display = nullptr;
  Text* text = nullptr;
  Image* image = nullptr;
  SceneObject* caption = nullptr;

  Bar(float start, float speed) {
    save.openInMemory();
    world.setSceneProvider([this](int index, platform::SceneBuild&, std::string&) {
      requests.push_back(index);
      return false;  // stay put so the display can be watched after it asks
    });
    auto& root = world.createObject("Splash");
    auto& percent = world.createObject("Percent", &root);
    text = &percent.addComponent<Text>();
    caption = &world.createObject("Caption", &root);
    // Hidden at first, so seeing it active after a frame proves the display turned it on.
    caption->setActive(false);
    auto& bar = world.createObject("Bar", &root);
    image = &bar.addComponent<Image>();
    display = &root.addComponent<Display>();
    display->textindicator = &percent;
    display->textloading = caption;
    display->loadingbar = &bar;
    display->currentamount = start;
    display->speed = speed;
  }
  void frame() { world.frame(kFrame); }
};

// The limit of 400 frames only stops a bar that never fills; the count then ends at 401 and fails
// the check for 300.
template <class Display>
void fillsInFiveSecondsThenShowsDone(bool loads) {
  Bar<Display> b(0.0f, 20.0f);
  int lastPercent = -1;
  int frame = 0;
  for (; frame < 400; ++frame) {
    b.frame();
    const std::string& t = b.text->text;
    ASSERT_NE(t, "DONE!") << "frame " << frame << ": done before a value of 100 was shown";
    const int shown = std::atoi(t.c_str());
    // atoi stops at the percent sign, so rebuilding the text from the number shows that it holds a
    // whole number and "%" and nothing else.
    ASSERT_EQ(t, std::to_string(shown) + "%");
    ASSERT_GE(shown, lastPercent) << "the bar never goes back";
    EXPECT_TRUE(b.caption->activeSelf());
    EXPECT_TRUE(b.requests.empty());
    lastPercent = shown;
    if (shown >= 100) break;
  }
  // 100 / 20 s = 5 s of 60 frames, give or take the float's rounding.
  EXPECT_NEAR(frame + 1, 300, 1);
  // A frame adds 20 / 60, about 0.33, so the crossing value stays below 100.4 and truncates to
  // 100.
  EXPECT_LE(lastPercent, 101);
  EXPECT_GE(b.image->fillAmount, 1.0f) << "the crossing frame's fill may run past full";

  b.frame();
  EXPECT_EQ(b.text->text, "DONE!");
  EXPECT_FALSE(b.caption->activeSelf());
  EXPECT_EQ(b.requests.size(), loads ? 1u : 0u);
  if (loads) {
    // The provider refused the load, so the active index is still the one the display counted
    // from.
    EXPECT_EQ(b.requests[0], b.world.activeSceneIndex() + 1);
  }
  b.frame();
  EXPECT_EQ(b.text->text, "DONE!") << "it stays done";
  EXPECT_EQ(b.requests.size(), loads ? 2u : 0u)
      << "the splash asks again every frame until it goes";
}

TEST(LoadingSplash1, FillsInFiveSecondsAtSpeedTwentyThenShowsDoneAndLoads) {
  fillsInFiveSecondsThenShowsDone<LoadingSplash1>(true);
}

TEST(Loading2, ShowsTheSameSequenceButStaysOnDone) {
  fillsInFiveSecondsThenShowsDone<Loading2>(false);
}

TEST(LoadingSplash1, StartingAtOneHundredIsDoneOnTheFirstFrame) {
  Bar<LoadingSplash1> b(100.0f, 20.0f);
  b.frame();
  EXPECT_EQ(b.text->text, "DONE!");
  // Nothing may be added on this frame: one more step of 0.33 would give a fill of 1.0033.
  EXPECT_FLOAT_EQ(b.image->fillAmount, 1.0f);
  EXPECT_EQ(b.requests.size(), 1u);
}

TEST(LoadingSplash1, PercentIsTruncatedTowardZero) {
  // 37.5 + 18 / 60 = 37.8, which rounding would show as 38%, while the fill keeps the fraction as
  // 0.378.
  Bar<Loading2> b(37.5f, 18.0f);  // + 0.3 in the first frame
  b.frame();
  EXPECT_EQ(b.text->text, "37%");
  EXPECT_NEAR(b.image->fillAmount, 0.378f, 1e-5f);
}

TEST(LoadingSplash1, ANonPositiveSpeedNeverFills) {
  Bar<LoadingSplash1> b(0.0f, 0.0f);
  for (int i = 0; i < 600; ++i) b.frame();
  EXPECT_EQ(b.text->text, "0%");
  EXPECT_TRUE(b.requests.empty());
}

TEST(LoadingSplash1, WritesTheStartOfAppKeysOnEveryStart) {
  TestWorld w;
  // Each starting value differs from the one expected later, so a key that is not written fails
  // its check.
  w.save().set(keys::autoStart, 2);
  w.save().set(keys::control, 0);
  w.save().set(keys::popup, 3);
  w.save().set(keys::coins, 70);
  w.start(0);
  w.frames(1);
  EXPECT_EQ(w.save().get(keys::control), 1);
  EXPECT_EQ(w.save().get(keys::autoStart), 0);
  EXPECT_EQ(w.save().get(keys::popup), 1);
  EXPECT_EQ(w.save().get(keys::coins), 70) << "nothing else is reset";
}

TEST(BootScene, ReachesTheMenuAfterAboutThreeSeconds) {
  TestWorld w;
  w.start(0);
  w.seconds(2.5);
  EXPECT_EQ(w.world().activeSceneIndex(), 0);
  w.seconds(1.0);
  EXPECT_EQ(w.world().activeSceneIndex(), 1);
}

TEST(Loading1, ReachesTheMenuThreeSecondsAfterStartingFromAPausedGame) {
  TestWorld w;
  w.world().time().timeScale = 0.0;
  w.host().app().cursorVisible = false;
  w.host().app().cursorLocked = true;
  w.object("Overlay").addComponent<Loading1>();
  w.frames(1);
  EXPECT_DOUBLE_EQ(w.world().time().timeScale, 1.0);
  EXPECT_TRUE(w.host().app().cursorVisible);
  EXPECT_FALSE(w.host().app().cursorLocked);
  w.seconds(2.9);
  // One frame and 2.9 seconds make about 2.92, just short of three; the next 0.2 seconds pass it.
  EXPECT_NE(w.world().activeSceneIndex(), 1);
  w.seconds(0.2);
  EXPECT_EQ(w.world().activeSceneIndex(), 1);
}

}  // namespace
