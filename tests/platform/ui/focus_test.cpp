// SPDX-License-Identifier: MIT
// The menus' keyboard and pad focus: the order and steps between rectangles, and on the real
// menu scene which buttons take the focus, how the keys and the pointer move it, and Back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "platform/input/recording_input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/focus_order.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"
#include "state/save_keys.h"
#include "tests/support/test_world.h"

namespace {

using platform::FocusMove;
using platform::Key;
using platform::Widget;

Widget::Rect box(float x, float y, float w = 100.0f, float h = 40.0f) {
  return {{x - w / 2, y - h / 2}, {x + w / 2, y + h / 2}};
}

TEST(FocusOrder, ReadsRowsFromTheTopThenLeftToRight) {
  struct Case {
    const char* what;
    std::vector<Widget::Rect> rects;
    std::vector<std::size_t> order;
  } cases[] = {
      {"a column", {box(0, 0), box(0, 100), box(0, 50)}, {1, 2, 0}},
      {"a row a pixel off level", {box(300, 1), box(0, 0), box(150, -1)}, {1, 2, 0}},
      {"two rows of two", {box(100, 0), box(0, 0), box(100, 80), box(0, 80)}, {3, 2, 1, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::readingOrder(c.rects), c.order) << c.what;
}

TEST(FocusOrder, AnArrowGoesToTheNearestButtonThatWayOrNowhere) {
  // A level grid: 0 1 2 on top, 3 4 5 under it, and a wide button 6 at the bottom left.
  const std::vector<Widget::Rect> grid = {box(0, 100),          box(120, 100), box(240, 100),
                                          box(0, 40),           box(120, 40),  box(240, 40),
                                          box(60, -40, 220, 40)};
  struct Case {
    std::size_t from;
    FocusMove move;
    std::optional<std::size_t> to;
  } cases[] = {
      {0, FocusMove::Right, 1},
      {1, FocusMove::Right, 2},
      {2, FocusMove::Right, std::nullopt},
      {1, FocusMove::Left, 0},
      {0, FocusMove::Left, std::nullopt},
      {1, FocusMove::Down, 4},
      {4, FocusMove::Up, 1},
      {3, FocusMove::Down, 6},
      {5, FocusMove::Down, std::nullopt},
      {6, FocusMove::Up, 3},
      {0, FocusMove::Up, std::nullopt},
  };
  // Off the row: Right from the lone button finds nothing; Down from 2 reaches it off the column.
  const std::vector<Widget::Rect> offset = {box(0, 100), box(300, 0), box(150, -100)};
  EXPECT_EQ(platform::focusStep(offset, 0, FocusMove::Right), std::nullopt);
  EXPECT_EQ(platform::focusStep(offset, 1, FocusMove::Down), 2u);
  EXPECT_EQ(platform::focusStep(offset, 1, FocusMove::Up), std::nullopt);
  for (const Case& c : cases)
    EXPECT_EQ(platform::focusStep(grid, c.from, c.move), c.to)
        << "from " << c.from << " move " << static_cast<int>(c.move);
}

struct MenuFocus : testing::Test {
  testing_support::TestWorld w;

  void SetUp() override {
    w.start(1);
    w.frames(2);
  }
  // A key as a player taps it: down for a frame, then up.
  void tap(Key k) {
    w.host().input().setHeld(k, true);
    w.frames(1);
    w.host().input().setHeld(k, false);
    w.frames(1);
  }
  std::string focused() {
    const platform::Button* b = w.world().context<platform::FocusState>().focused.get();
    return b ? b->object().path() : "none";
  }
  std::vector<std::string> focusable() {
    std::vector<std::string> out;
    for (platform::Button* b : platform::FocusNavigator::focusable(w.world()))
      out.push_back(b->object().name());
    return out;
  }
  void say(const std::string& word) {
    w.at("Menu").getComponent<MainMenu>()->MenuSelection(word);
    w.frames(1);
  }
};

TEST_F(MenuFocus, TheHomeScreenStartsOnPlayAndTabWalksEveryButtonInReadingOrder) {
  EXPECT_EQ(focused(), "Menu/MainPanel/Play");
  const std::vector<std::string> all = focusable();
  ASSERT_GE(all.size(), 9u);            // the home screen's eight and the top bar's
  EXPECT_EQ(all.front(), "FreeCoins");  // the top bar reads first
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < all.size(); ++i) {
    tap(Key::FocusNext);
    seen.push_back(focused());
  }
  EXPECT_EQ(seen.back(), "Menu/MainPanel/Play") << "Tab comes round again";
  tap(Key::FocusPrev);
  EXPECT_EQ(focused(), seen[seen.size() - 2]);
}

TEST_F(MenuFocus, LockedLevelsAreSkippedAndUnlockedOnesReached) {
  for (std::int32_t unlocked : {1, 3}) {
    w.save().set(keys::levels, unlocked);
    say("play");
    say("select");
    say("freemode");
    w.frames(1);
    const std::vector<std::string> f = focusable();
    EXPECT_EQ(std::count(f.begin(), f.end(), "Level2"), unlocked >= 2 ? 1 : 0) << unlocked;
    EXPECT_EQ(std::count(f.begin(), f.end(), "Level4"), 0) << unlocked;
    EXPECT_EQ(focused(), "Menu/LevelPanel/Level1");
    tap(Key::MenuRight);
    EXPECT_EQ(focused(), unlocked >= 2 ? "Menu/LevelPanel/Level2" : "Menu/LevelPanel/Level1");
    say("backfromlevel");
    say("backfromcar");
  }
}

TEST_F(MenuFocus, ConfirmPressesTheFocusedButtonOnce) {
  tap(Key::Confirm);
  EXPECT_TRUE(w.at("Menu/GaragePanel").activeInHierarchy());
  EXPECT_EQ(focused(), "Menu/GaragePanel/Select");
  // Held on, it does not press again: the mode panel's first button stays unpressed.
  w.host().input().setHeld(Key::Confirm, true);
  w.frames(5);
  w.host().input().setHeld(Key::Confirm, false);
  w.frames(1);
  EXPECT_TRUE(w.at("Menu/ModePanel").activeInHierarchy());
  EXPECT_FALSE(w.at("Menu/LevelPanel").activeInHierarchy());
}

// SOUND: ON pressed from the keys gives way to SOUND: OFF in its place: the focus stays there,
// so a second press turns the sound back on rather than pressing what the panel starts on.
TEST_F(MenuFocus, AToggleKeepsTheFocusWhereItWas) {
  say("setting");
  ASSERT_EQ(focused(), "Menu/SettingsPanel/SoundOnG");
  for (const char* next : {"Menu/SettingsPanel/SoundOffG", "Menu/SettingsPanel/SoundOnG"}) {
    tap(Key::Confirm);
    w.frames(1);
    EXPECT_TRUE(w.at(next).activeInHierarchy());
    EXPECT_EQ(focused(), next);
  }
}

// Panels opened one over another and closed with Back hand the focus back, each to the button
// it was opened from.
TEST_F(MenuFocus, ClosingAPanelGivesTheFocusBackToItsOpener) {
  auto press = [&](const char* path) {
    w.world().context<platform::FocusState>().focused = w.at(path).getComponent<platform::Button>();
    tap(Key::Confirm);
    w.frames(1);
  };
  press("Menu/MainPanel/Settings");
  press("Menu/SettingsPanel/MoreSettings");
  ASSERT_TRUE(w.at("DesktopSettings/Panel").activeInHierarchy());
  EXPECT_EQ(focused(), "DesktopSettings/Panel/MasterDown") << "a panel opens on its first";
  for (const char* back : {"Menu/SettingsPanel/MoreSettings", "Menu/MainPanel/Settings"}) {
    tap(Key::Back);
    w.frames(1);
    EXPECT_EQ(focused(), back);
  }
  // Opened again, a panel starts on its first as before.
  press("Menu/MainPanel/Settings");
  EXPECT_EQ(focused(), "Menu/SettingsPanel/SoundOnG");
}

TEST_F(MenuFocus, AHeldArrowRepeatsAfterAPause) {
  say("play");
  say("select");
  say("freemode");
  w.save().set(keys::levels, 20);
  w.frames(2);
  ASSERT_EQ(focused(), "Menu/LevelPanel/Level1");
  w.host().input().setHeld(Key::MenuRight, true);
  w.frames(1);
  EXPECT_EQ(focused(), "Menu/LevelPanel/Level2");
  w.frames(12);  // 0.2 s: still inside the pause before repeating
  EXPECT_EQ(focused(), "Menu/LevelPanel/Level2");
  w.frames(14);  // past 0.4 s
  EXPECT_NE(focused(), "Menu/LevelPanel/Level2");
  w.host().input().setHeld(Key::MenuRight, false);
}

TEST_F(MenuFocus, BackTakesThePanelsWayOutOnlyWhenItWasTheWayOutAtThePress) {
  say("play");
  ASSERT_TRUE(w.at("Menu/GaragePanel").activeInHierarchy());
  w.host().input().setHeld(Key::Back, true);
  w.frames(3);
  EXPECT_TRUE(w.at("Menu/GaragePanel").activeInHierarchy()) << "nothing while held";
  w.host().input().setHeld(Key::Back, false);
  w.frames(2);
  EXPECT_TRUE(w.at("Menu/MainPanel").activeInHierarchy());
  EXPECT_FALSE(w.at("Menu/QuitPanel").activeInHierarchy()) << "the game's back stays out";
  // On the home screen the game's own back opens the quit panel; letting go leaves it open.
  tap(Key::Back);
  w.frames(1);
  EXPECT_TRUE(w.at("Menu/QuitPanel").activeInHierarchy());
  tap(Key::Back);
  w.frames(1);
  EXPECT_FALSE(w.at("Menu/QuitPanel").activeInHierarchy());
  EXPECT_TRUE(w.at("Menu/MainPanel").activeInHierarchy());
}

TEST_F(MenuFocus, ThePointerCarriesTheFocusAndKeepsClicking) {
  platform::RecordingInput rec;
  w.host().inputSystem().setBackend(&rec);
  auto centre = [&](const std::string& path) {
    const Widget& wd = *w.at(path).getComponent<Widget>();
    return platform::canvasOf(wd)->toWindow(platform::widgetCentre(wd));
  };
  rec.pointerMove(centre("Menu/MainPanel/Missions"));
  w.frames(1);
  EXPECT_EQ(focused(), "Menu/MainPanel/Missions");
  // A pointer standing still leaves the keys in charge.
  rec.hold(Key::MenuDown, true);
  w.frames(1);
  rec.hold(Key::MenuDown, false);
  w.frames(1);
  EXPECT_NE(focused(), "Menu/MainPanel/Missions");
  rec.pointerDown(centre("Menu/MainPanel/Play"));
  w.frames(1);
  rec.pointerUp();
  w.frames(2);
  EXPECT_TRUE(w.at("Menu/GaragePanel").activeInHierarchy());
  w.host().inputSystem().setBackend(nullptr);
}

}  // namespace
