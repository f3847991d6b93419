// SPDX-License-Identifier: MIT
// The desktop settings screen on the real menu scene: what each button changes, the key
// capture of a rebind, the labels and clash line, and the controls screen's live lines.
#include "platform/ui/settings_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/app/desktop_settings.h"
#include "platform/ui/button.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/text.h"
#include "tests/support/test_world.h"

namespace {

using platform::DesktopSettings;
using platform::Key;

// Each test gets the menu of scene 1, already open. It acts through Change, Rebind or simulated
// input, then reads the outcome from the host's settings, the shared focus state or the labels.
// Labels are read only after a frame has been stepped.
struct SettingsScreen : testing::Test {
  testing_support::TempDir none;
  testing_support::TestWorld w;
  platform::SettingsMenu* menu = nullptr;

  void SetUp() override {
    w.start(1);
    w.frames(1);
    menu = w.at("DesktopSettings").getComponent<platform::SettingsMenu>();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs with a
    // null menu.
    ASSERT_NE(menu, nullptr);
    menu->Open();
    w.frames(1);
  }
  // A reference to the host's own settings, not a copy: what a test writes here is what the menu
  // works on.
  DesktopSettings& s() { return w.host().settings(); }
  // The path must name an object that has a Text, as the result is used without a check.
  std::string text(const std::string& path) {
    return w.at(path).getComponent<platform::Text>()->text;
  }
};

// Words that cycle appear once per step: shadows go Off, Low, High and back to Off, and touchpads
// go On, Off, Auto. Levels move by ten, as effects from 50 to 60, and music stays at 0 when
// lowered. A window of 1000 by 700 goes to 1280 by 720.
TEST_F(SettingsScreen, EachButtonChangesItsSetting) {
  using platform::ShadowQuality;
  using platform::TouchPads;
  struct Case {
    const char* word;
    // Puts the setting where the step under test begins; an empty one tests the step from the
    // default.
    std::function<void(DesktopSettings&)> before;
    std::function<bool(const DesktopSettings&)> after;
  } cases[] = {
      {"master-", [](DesktopSettings&) {}, [](const DesktopSettings& x) { return x.master == 90; }},
      {"master+", [](DesktopSettings&) {},
       [](const DesktopSettings& x) { return x.master == 100; }},
      {"music-", [](DesktopSettings& x) { x.music = 0; },
       [](const DesktopSettings& x) { return x.music == 0; }},
      {"effects+", [](DesktopSettings& x) { x.effects = 50; },
       [](const DesktopSettings& x) { return x.effects == 60; }},
      {"fullscreen", [](DesktopSettings&) {},
       [](const DesktopSettings& x) { return x.fullscreen; }},
      {"vsync", [](DesktopSettings&) {}, [](const DesktopSettings& x) { return !x.vsync; }},
      {"shadows", [](DesktopSettings& x) { x.shadows = ShadowQuality::Off; },
       [](const DesktopSettings& x) { return x.shadows == ShadowQuality::Low; }},
      {"shadows", [](DesktopSettings& x) { x.shadows = ShadowQuality::Low; },
       [](const DesktopSettings& x) { return x.shadows == ShadowQuality::High; }},
      {"shadows", [](DesktopSettings& x) { x.shadows = ShadowQuality::High; },
       [](const DesktopSettings& x) { return x.shadows == ShadowQuality::Off; }},
      {"touchpads", [](DesktopSettings&) {},
       [](const DesktopSettings& x) { return x.touchPads == TouchPads::On; }},
      {"touchpads", [](DesktopSettings& x) { x.touchPads = TouchPads::On; },
       [](const DesktopSettings& x) { return x.touchPads == TouchPads::Off; }},
      {"touchpads", [](DesktopSettings& x) { x.touchPads = TouchPads::Off; },
       [](const DesktopSettings& x) { return x.touchPads == TouchPads::Auto; }},
      {"window", [](DesktopSettings&) {},
       [](const DesktopSettings& x) { return x.width == 1600 && x.height == 900; }},
      {"window", [](DesktopSettings& x) { x.width = 1000, x.height = 700; },
       [](const DesktopSettings& x) { return x.width == 1280 && x.height == 720; }},
      {"reset", [](DesktopSettings& x) { x.bindings.keysOf(Key::Nitro) = {"N"}; },
       [](const DesktopSettings& x) { return x.bindings == platform::Bindings::defaults(); }},
  };
  for (const Case& c : cases) {
    // Fresh defaults each time, so no case depends on what an earlier one left behind.
    s() = DesktopSettings{};
    c.before(s());
    menu->Change(c.word);
    EXPECT_TRUE(c.after(s())) << c.word << " gave " << s().format();
  }
}

TEST_F(SettingsScreen, ARebindTakesTheNextKeyAndShowsTheClash) {
  auto& focus = w.world().context<platform::FocusState>();
  // With the focus on this button, the Confirm press below reaches it as a player's would.
  focus.focused = w.at("DesktopSettings/Panel/RebindNitro").getComponent<platform::Button>();
  // Return on the button starts the rebind; that press is not the answer.
  w.host().input().keyDown = "Return";
  // One press of Return is given in both its forms: the key's name, which a capture would take,
  // and the held Confirm action, which presses the focused button.
  w.host().input().setHeld(Key::Confirm, true);
  w.frames(1);
  w.host().input().keyDown.clear();
  w.host().input().setHeld(Key::Confirm, false);
  // A frame with nothing down ends the first press, so the next Confirm counts as a new one.
  w.frames(1);
  // Still the two default keys: the Return that began the rebind was not stored.
  EXPECT_EQ(s().bindings.keysOf(Key::Nitro),
            (std::vector<std::string>{"Left Shift", "Right Shift"}));
  EXPECT_TRUE(focus.capturing);
  EXPECT_EQ(text("DesktopSettings/Panel/RebindNitro/Label"), "NITRO: PRESS A KEY OR BUTTON");
  // The next key is: even Return, which while it waits presses no button.
  w.host().input().keyDown = "C";
  // The focus is still on the rebind button, so if this Confirm pressed it, a new capture could
  // begin and the check that capturing has ended would fail.
  w.host().input().setHeld(Key::Confirm, true);
  w.frames(1);
  w.host().input().keyDown.clear();
  w.host().input().setHeld(Key::Confirm, false);
  w.frames(1);
  // The new key replaces the whole list: two shift keys become the single C.
  EXPECT_EQ(s().bindings.keysOf(Key::Nitro), (std::vector<std::string>{"C"}));
  EXPECT_EQ(s().bindings.buttonsOf(Key::Nitro), (std::vector<std::string>{"a"})) << "pad kept";
  EXPECT_FALSE(focus.capturing);
  EXPECT_EQ(text("DesktopSettings/Panel/RebindNitro/Label"), "NITRO: C, pad a");
  // A clash is reported, not refused: Nitro gets C while the camera keeps it too, as the last
  // check shows.
  EXPECT_EQ(text("DesktopSettings/Panel/Conflicts"), "NITRO AND CHANGE CAMERA SHARE C");
  // A pad button replaces the pad's part only.
  menu->Rebind("camera");
  w.host().input().padDown = "x";
  w.frames(1);
  w.host().input().padDown.clear();
  EXPECT_EQ(s().bindings.buttonsOf(Key::Camera), (std::vector<std::string>{"x"}));
  EXPECT_EQ(s().bindings.keysOf(Key::Camera), (std::vector<std::string>{"C"}));
}

TEST_F(SettingsScreen, TheControlsScreenShowsTheLiveBindings) {
  menu->Close();
  menu->ShowControls();
  w.frames(1);
  EXPECT_EQ(text("DesktopSettings/Controls/Row5"), "NITRO   Left Shift, Right Shift, pad a");
  // Written straight to the settings with no call to the menu, so the row has to pick up the
  // change by itself within a frame.
  s().bindings.keysOf(Key::Nitro) = {"N"};
  w.frames(1);
  EXPECT_EQ(text("DesktopSettings/Controls/Row5"), "NITRO   N, pad a");
  // Showing the controls also moves the focus to their Close button.
  EXPECT_EQ(w.world().context<platform::FocusState>().focused.get()->object().path(),
            "DesktopSettings/Controls/Close");
  menu->HideControls();
  w.frames(1);
  EXPECT_FALSE(w.at("DesktopSettings/Controls").activeInHierarchy());
}

}  // namespace
