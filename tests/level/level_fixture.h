// SPDX-License-Identifier: MIT
// The real level scene, headless, for the level-play tests: pick a level and a car, start it,
// and put the car into a level's tagged zones the way the scenario runner's moveto does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "level/checkpoint_controller.h"
#include "level/game_play.h"
#include "level/player_script.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/selection.h"
#include "tests/support/test_world.h"

namespace level_testing {

constexpr int kLevelScene = 2;
constexpr int kMenuScene = 1;

class LevelScene : public ::testing::Test {
 protected:
  testing_support::TestWorld w;

  // Keys written before the start, as a scenario's `set key` lines.
  void startLevel(int level, int car = 1) {
    MainMenuSelection::levelNo = level;
    MainMenuSelection::carNumber = car;
    w.start(kLevelScene);
    w.frames(1);  // the start pass
  }

  GamePlay& gp() { return *GamePlay::Instance.get(); }
  PlayerScript& player() { return *PlayerScript::Instance.get(); }
  platform::SceneObject& car() { return player().object(); }
  platform::World& world() { return w.world(); }
  double timeScale() { return w.world().time().timeScale; }
  std::int32_t key(const char* k) { return w.save().get(k); }
  void setKey(const char* k, std::int32_t v) { w.save().set(k, v); }

  // The first active object with that tag in the running level's root.
  platform::SceneObject& zone(const std::string& tag) {
    return w.at("@LevelSeletion:levels[" + std::to_string(MainMenuSelection::levelNo - 1) + "]/~" +
                tag);
  }
  // Puts the car on the zone and lets physics report it; a crash zone's lost life is then
  // shown and the car put back (see awaitPutBack).
  void enter(const std::string& tag) {
    enterOnly(tag);
    if (tag == "GameOver") awaitPutBack();
  }
  // The same, without waiting for a lost life's put-back.
  void enterOnly(const std::string& tag) {
    platform::SceneObject& z = zone(tag);
    car().transform().setPosition(z.transform().position());
    car().transform().setRotation(z.transform().rotation());
    w.frames(3);
  }
  // A lost life is shown in slow motion before the car is put back (or the level reloaded):
  // runs frames until that has happened.
  void awaitPutBack() {
    for (int frame = 0; frame < 600; ++frame) {
      const PlayerScript* p = PlayerScript::Instance.get();
      if (!p || !p->fallShowing()) return;
      w.frames(1);
    }
    ADD_FAILURE() << "the car was never put back";
  }
  bool shown(const std::string& path) { return w.at(path).activeInHierarchy(); }
  // A reload requested this frame has happened once the load count moved.
  std::uint64_t loads() { return w.world().loadCount(); }
};

}  // namespace level_testing
