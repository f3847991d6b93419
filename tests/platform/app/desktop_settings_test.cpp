// SPDX-License-Identifier: MIT
// The settings file: what it says and reads back, which lines it refuses (and that a refused
// file leaves the defaults), and where the controls clash.
#include "platform/app/desktop_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/test_world.h"

namespace {

using platform::DesktopSettings;
using platform::Key;

// Settings moved away from the defaults, used both as something to save and as a dirty starting
// point for parse(). A value that is lost, or not reset, then shows up in a comparison.
DesktopSettings changed() {
  DesktopSettings s;
  s.master = 40;
  s.music = 0;
  s.effects = 75;
  s.fullscreen = true;
  s.width = 1920;
  s.height = 1080;
  s.vsync = false;
  s.shadows = platform::ShadowQuality::High;
  s.touchPads = platform::TouchPads::Off;
  s.tier = platform::RenderTier::Software;
  s.renderScale = 75;
  s.msaa = 8;
  s.bindings.keysOf(Key::Nitro) = {"N"};
  // An empty list is a real choice, a control with no pad button, and must not read back as the
  // default buttons.
  s.bindings.buttonsOf(Key::Camera) = {};
  // A key name may hold a space, so the written list has to be split at its commas and not at
  // blanks.
  s.bindings.keysOf(Key::Handbrake) = {"Space", "Right Ctrl"};
  return s;
}

TEST(DesktopSettings, WhatIsWrittenReadsBackTheSame) {
  for (const DesktopSettings& s : {DesktopSettings{}, changed()}) {
    // Starts from the defaults, so any changed setting that format() left out would keep its
    // default here and fail the comparison.
    DesktopSettings back;
    std::string why;
    ASSERT_TRUE(DesktopSettings::parse(s.format(), back, why)) << why << "\n" << s.format();
    EXPECT_EQ(back, s) << s.format();
  }
}

TEST(DesktopSettings, APersonsEditsAreRead) {
  DesktopSettings s;
  std::string why;
  // One text with the liberties an editor or a person may take: a comment line, an empty line,
  // indentation, a comment after a value, no blanks around the equals sign, a Windows line ending
  // and extra blanks in a list.
  ASSERT_TRUE(DesktopSettings::parse(
      "# mine\n\n  music = 30   # quieter\nwindow=800x600\r\nkey.left = J,  Left\n", s, why))
      << why;
  EXPECT_EQ(s.music, 30);
  EXPECT_EQ(s.master, 100) << "lines left out keep their defaults";
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 600);
  // The list holds just the names from the file, in their order and trimmed. Controls the file
  // doesn't mention, such as Right, keep their default keys.
  EXPECT_EQ(s.bindings.keysOf(Key::Left), (std::vector<std::string>{"J", "Left"}));
  EXPECT_EQ(s.bindings.keysOf(Key::Right), (std::vector<std::string>{"Right", "D"}));
}

// Files written before the shadows had levels said yes or no; each word a person may write.
TEST(DesktopSettings, ShadowAndTouchPadWordsAreRead) {
  using platform::ShadowQuality;
  using platform::TouchPads;
  struct Case {
    const char* line;
    ShadowQuality shadows;
    TouchPads pads;
  } cases[] = {
      {"shadows = yes", ShadowQuality::Low, TouchPads::Auto},
      {"shadows = no", ShadowQuality::Off, TouchPads::Auto},
      {"shadows = off", ShadowQuality::Off, TouchPads::Auto},
      {"shadows = high", ShadowQuality::High, TouchPads::Auto},
      {"shadows = low", ShadowQuality::Low, TouchPads::Auto},
      {"touchpads = on", ShadowQuality::Low, TouchPads::On},
      {"touchpads = off", ShadowQuality::Low, TouchPads::Off},
      {"touchpads = auto", ShadowQuality::Low, TouchPads::Auto},
  };
  for (const Case& c : cases) {
    DesktopSettings s;
    // Starts from a value other than the expected one, so a parse that left the field alone would
    // fail. For the touchpads rows the start is Off and Low is expected, although the line says
    // nothing of shadows: parse() puts settings that are not mentioned back to their defaults.
    s.shadows = ShadowQuality::Off == c.shadows ? ShadowQuality::High : ShadowQuality::Off;
    std::string why;
    ASSERT_TRUE(DesktopSettings::parse(std::string(c.line) + "\n", s, why))
        << c.line << ": " << why;
    EXPECT_EQ(s.shadows, c.shadows) << c.line;
    EXPECT_EQ(s.touchPads, c.pads) << c.line;
  }
}

TEST(DesktopSettings, PictureWordsAreRead) {
  using platform::RenderTier;
  struct Case {
    const char* line;
    RenderTier tier;
    // Auto is stored as 0 for the scale but as -1 for msaa, because 0 samples is a choice a person
    // can make.
    int scale, msaa;
  } cases[] = {
      {"quality = software", RenderTier::Software, 0, -1},
      {"quality = full", RenderTier::Full, 0, -1},
      {"quality = auto", RenderTier::Auto, 0, -1},
      {"quality = low", RenderTier::Low, 0, -1},
      {"render_scale = 50", RenderTier::Auto, 50, -1},
      {"render_scale = 100", RenderTier::Auto, 100, -1},
      {"render_scale = auto", RenderTier::Auto, 0, -1},
      {"msaa = 0", RenderTier::Auto, 0, 0},
      {"msaa = 4", RenderTier::Auto, 0, 4},
      {"msaa = auto", RenderTier::Auto, 0, -1},
      {"msaa = 2", RenderTier::Auto, 0, 2},
      {"msaa = 8", RenderTier::Auto, 0, 8},
  };
  for (const Case& c : cases) {
    // The start has Software, 75 and 8, so each row also checks the settings it doesn't name:
    // "msaa = 0" must still bring the tier back to Auto and the scale to 0.
    DesktopSettings s = changed();
    std::string why;
    ASSERT_TRUE(DesktopSettings::parse(std::string(c.line) + "\n", s, why))
        << c.line << ": " << why;
    EXPECT_EQ(s.tier, c.tier) << c.line;
    EXPECT_EQ(s.renderScale, c.scale) << c.line;
    EXPECT_EQ(s.msaa, c.msaa) << c.line;
  }
}

// Each level costs more than the one below it, and off draws nothing.
TEST(ShadowQuality, LevelsGrowInMapSizeAndTaps) {
  using platform::shadowDetail;
  using platform::ShadowQuality;
  EXPECT_EQ(shadowDetail(ShadowQuality::Off).mapSize, 0);
  EXPECT_EQ(shadowDetail(ShadowQuality::Off).tapsAcross, 0);
  EXPECT_GT(shadowDetail(ShadowQuality::Low).mapSize, 0);
  EXPECT_GT(shadowDetail(ShadowQuality::Low).tapsAcross, 0);
  // Strictly greater, so together with the checks above Off, Low and High form a rising order in
  // both measures.
  EXPECT_GT(shadowDetail(ShadowQuality::High).mapSize, shadowDetail(ShadowQuality::Low).mapSize);
  EXPECT_GT(shadowDetail(ShadowQuality::High).tapsAcross,
            shadowDetail(ShadowQuality::Low).tapsAcross);
}

TEST(DesktopSettings, ALineThatDoesNotParseRejectsTheFile) {
  struct Case {
    const char* text;
    // A piece of the expected message, not all of it; the first two rows also pin the line number.
    const char* says;
  } cases[] = {
      {"master = 150\n", "line 2: expected a percentage"},
      {"music = 20\neffects = loud\n", "line 3: expected a percentage"},
      {"window = big\n", "WIDTHxHEIGHT"},
      {"window = 10x10\n", "WIDTHxHEIGHT"},
      {"fullscreen = maybe\n", "yes or no"},
      {"shadows = ultra\n", "off, low or high"},
      {"touchpads = sometimes\n", "auto, on or off"},
      {"quality = ultra\n", "auto, software, full or low"},
      {"render_scale = 40\n", "auto or a percentage from 50 to 100"},
      {"render_scale = 101\n", "auto or a percentage from 50 to 100"},
      {"render_scale = 0.75\n", "auto or a percentage from 50 to 100"},
      {"msaa = 3\n", "expected auto, or 0, 2, 4 or 8 samples"},
      {"msaa = 16\n", "expected auto, or 0, 2, 4 or 8 samples"},
      {"msaa = on\n", "expected auto, or 0, 2, 4 or 8 samples"},
      {"key.fly = X\n", "no control called fly"},
      {"volume = 3\n", "no setting called volume"},
      {"music 20\n", "expected NAME = VALUE"},
  };
  for (const Case& c : cases) {
    DesktopSettings s = changed();
    std::string why;
    EXPECT_FALSE(DesktopSettings::parse(std::string("music = 10\n") + c.text, s, why)) << c.text;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.text << ": " << why;
    // The target held changed() before the call, so equality with the defaults shows that a failed
    // parse resets it, rather than leaving it untouched or keeping music at 10.
    EXPECT_EQ(s, DesktopSettings{}) << c.text << ": the defaults, not half a file";
  }
}

TEST(DesktopSettings, TheFileIsSavedAndABadOneGivesOneLineAndTheDefaults) {
  testing_support::TempDir d;
  // The test never creates the folder above the file, so saveSettings() has to make it.
  const auto file = d.path() / "stuntdrive" / "settings";
  std::string message;
  EXPECT_EQ(platform::loadSettings(file, message), DesktopSettings{});
  EXPECT_EQ(message, "") << "no file yet is no problem";
  ASSERT_TRUE(platform::saveSettings(file, changed(), message)) << message;
  EXPECT_EQ(platform::loadSettings(file, message), changed());
  EXPECT_EQ(message, "");
  // The bad line follows a complete, valid file, and still none of the saved settings may survive.
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load.
  std::ofstream(file, std::ios::app) << "garbage\n";
  EXPECT_EQ(platform::loadSettings(file, message), DesktopSettings{});
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  EXPECT_NE(message.find("default"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
}

TEST(DesktopSettings, TheFileLivesUnderXdgConfigHome) {
  const char* before = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv() runs, since changing the variable may invalidate the pointer that
  // getenv() returned. From then on the pointer only tells whether the variable was set.
  const std::string kept = before ? before : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(platform::defaultSettingsFile(), "/tmp/cfg/stuntdrive/settings");
  // Puts the environment back for the tests that run later in this process. Unset and empty are
  // different states, so a variable that was not there is removed instead of being set to an empty
  // string.
  if (before)
    setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(Bindings, ClashesBetweenControlsAreListedOnce) {
  // The defaults are free of clashes, so whatever is found below comes from the two edits.
  EXPECT_TRUE(platform::conflicts(platform::Bindings::defaults()).empty());
  platform::Bindings b = platform::Bindings::defaults();
  b.keysOf(Key::Nitro) = {"C", "Left Shift"};  // the camera's key
  b.buttonsOf(Key::Handbrake) = {"a"};         // nitro's pad button
  const auto found = platform::conflicts(b);
  // Exactly two: each pair is listed once and not again from the other control's side, and "Left
  // Shift" collides with nothing.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].a, Key::Handbrake);
  EXPECT_EQ(found[0].b, Key::Nitro);
  // Pad buttons carry the prefix "pad" in the report while keys appear under their bare name, as
  // "C" does below, so the two kinds of input can be told apart.
  EXPECT_EQ(found[0].input, "pad a");
  EXPECT_EQ(found[1].a, Key::Nitro);
  EXPECT_EQ(found[1].b, Key::Camera);
  EXPECT_EQ(found[1].input, "C");
}

}  // namespace
