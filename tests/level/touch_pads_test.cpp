// SPDX-License-Identifier: MIT
// The on-screen driving pads in the level scene as the desktop settings' touch pads say: a
// desktop that has seen no touch shows none under auto, a mouse press on the 3-D view brings
// them until keys drive, and the level's own wheel / pads choice still picks the layout once
// they show.
#include <gtest/gtest.h>

#include <functional>

#include "platform/input/recording_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"

namespace {

using platform::TouchPads;

// Which of the level's pads are on screen.
struct Seen {
  bool left, wheel, gas, brake;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << "left " << s.left << " wheel " << s.wheel << " gas " << s.gas << " brake " << s.brake;
}

class TouchPadsShown : public level_testing::LevelScene {
 protected:
  Seen seen() {
    return {shown("VkCanvas/Left"), shown("VkCanvas/Wheel"),
            shown("VkCanvas/Race") || shown("VkCanvas/WheelRace"), shown("VkCanvas/Brake")};
  }
};

TEST_F(TouchPadsShown, TheSettingAndATouchPickWhetherPadsShow) {
  struct Case {
    TouchPads mode;
    bool touched;
    bool shows;
  } cases[] = {
      {TouchPads::Auto, false, false}, {TouchPads::Auto, true, true},
      {TouchPads::On, false, true},    {TouchPads::On, true, true},
      {TouchPads::Off, false, false},  {TouchPads::Off, true, false},
  };
  for (const Case& c : cases) {
    testing_support::TestWorld fresh;
    fresh.host().settings().touchPads = c.mode;
    fresh.host().input().touchSeen = c.touched;
    MainMenuSelection::levelNo = 1;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(2);
    const char* mode = c.mode == TouchPads::Auto ? "auto" : c.mode == TouchPads::On ? "on" : "off";
    for (const char* pad : {"VkCanvas/Left", "VkCanvas/Race", "VkCanvas/Brake"})
      EXPECT_EQ(fresh.at(pad).activeInHierarchy(), c.shows)
          << pad << " with " << mode << (c.touched ? ", touched" : ", untouched");
  }
}

// Under auto the first touch in a level brings the pads; then USE WHEEL and USE PADS swap
// the layout as they always did, and the pads never go away again.
TEST_F(TouchPadsShown, AFirstTouchShowsThemAndTheWheelChoiceKeepsWorking) {
  w.host().settings().touchPads = TouchPads::Auto;
  setKey(keys::control, 0);
  startLevel(1);
  w.frames(1);
  EXPECT_EQ(seen(), (Seen{false, false, false, false})) << "no touch yet";
  gp().ChangeControl();  // the wheel, chosen before any touch
  w.frames(1);
  EXPECT_EQ(seen(), (Seen{false, false, false, false})) << "still no touch";
  w.host().input().touchSeen = true;
  w.frames(1);
  EXPECT_EQ(seen(), (Seen{false, true, true, true})) << "the wheel layout, once touched";
  gp().ChangeControl();
  w.frames(1);
  EXPECT_EQ(seen(), (Seen{true, false, true, true})) << "the pads layout";
}

// Under auto a mouse press on the 3-D view (not on a button) brings the pads for a mouse
// player; a key or a pad that drives takes them away again, and the next press brings them
// back. A touch keeps them whatever drives.
TEST_F(TouchPadsShown, TheMouseOnTheViewShowsThemUntilKeysDrive) {
  platform::RecordingInput rec;
  w.host().inputSystem().setBackend(&rec);
  w.host().settings().touchPads = TouchPads::Auto;
  setKey(keys::control, 0);
  startLevel(1);
  auto pressAt = [&](glm::vec2 pixel) {
    rec.pointerDown(pixel);
    w.frames(1);
    rec.pointerUp();
    w.frames(1);
  };
  auto pressOn = [&](const char* path) {
    const auto* widget = w.at(path).getComponent<platform::Widget>();
    pressAt(platform::canvasOf(*widget)->toWindow(platform::widgetCentre(*widget)));
  };
  const glm::vec2 view{640.0f, 400.0f};
  struct Step {
    const char* what;
    std::function<void()> act;
    bool shows;
  } steps[] = {
      {"pause and resume pressed",
       [&] {
         pressOn("GamePlayButtons/PauseButton");
         ASSERT_TRUE(shown("LevelUI/PausePanel"));
         pressOn("LevelUI/PausePanel/Resume");
         ASSERT_FALSE(shown("LevelUI/PausePanel"));
       },
       false},
      {"a press on the view", [&] { pressAt(view); }, true},
      {"the keys drive",
       [&] {
         w.host().input().steer = 1.0f;
         w.frames(1);
         w.host().input().steer = 0.0f;
       },
       false},
      {"the view pressed again", [&] { pressAt(view); }, true},
      {"a touch, then the keys drive",
       [&] {
         w.host().input().touchSeen = true;
         w.host().input().throttle = 1.0f;
         w.frames(2);
         w.host().input().throttle = 0.0f;
       },
       true},
  };
  for (const Step& s : steps) {
    s.act();
    w.frames(1);
    EXPECT_EQ(seen(), (Seen{s.shows, false, s.shows, s.shows})) << "after " << s.what;
  }
  w.host().inputSystem().setBackend(nullptr);
}

}  // namespace
