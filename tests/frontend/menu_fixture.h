// SPDX-License-Identifier: MIT
// The real menu scene, started and past its first frame, with handles on what the tests watch.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frontend/main_menu.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/scene_object.h"
#include "tests/support/test_world.h"

struct MenuScene : testing::Test {
  testing_support::TestWorld w;
  MainMenu* menu = nullptr;

  // Keys and statics set in `before` are in place when the menu starts.
  void startMenu() {
    w.start(1);
    menu = w.at("Menu").getComponent<MainMenu>();
    ASSERT_NE(menu, nullptr);
    w.frames(1);
  }
  void SetUp() override { startMenu(); }

  platform::SceneObject& panel(int i) { return *w.at("Menu").child(static_cast<std::size_t>(i)); }
  bool shown(const MainMenu::Object& o) const { return o->activeSelf(); }
  int ownSounds() { return w.at("Menu").getComponent<platform::AudioSource>()->playCount(); }
  int clicks() { return w.at("ClickSound").getComponent<platform::AudioSource>()->playCount(); }
  void say(const std::string& word) { menu->MenuSelection(word); }
  std::int32_t key(const char* k) { return w.save().get(k); }
};
