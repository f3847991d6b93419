// SPDX-License-Identifier: MIT
// `--autoplay`: keeps the autopilot on the player's car through every scene load, tells what
// happens in each level as it happens (started, save points, lives lost, the finish, coins
// earned) and keeps one result per level played. Called after every frame, in a window or
// headless alike.
//
// One level (`--level N`): the level is done a few seconds after the level-complete panel
// shows, once its score is paid, or when it fails. All levels: the autopilot presses Next; where
// Next goes back to the menu (after level 10) the run picks the next level's button there, and
// after a failure it leaves through the fail panel's Menu button and goes on the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay_report.h"
#include "level/autopilot.h"
#include "platform/host/game_host.h"

class AutoplayRun {
 public:
  struct Settings {
    bool allLevels = false;  // levels from `firstLevel` to 20 in turn, else just the one
    int firstLevel = 1;
    std::FILE* out = stdout;     // nullptr: silent (tests read the results)
    double giveUpAfter = 900.0;  // game seconds a level may take without a time limit
    double stalledLimit = 40.0;  // game seconds without gaining ground before giving up
  };

  AutoplayRun(platform::GameHost& host, Settings settings);
  ~AutoplayRun();
  AutoplayRun(const AutoplayRun&) = delete;
  AutoplayRun& operator=(const AutoplayRun&) = delete;
  // A run that follows every frame the host steps from now on.
  static std::unique_ptr<AutoplayRun> follow(platform::GameHost& host, Settings settings);
  // Prints the results table; 0 when every level played was finished, else 1.
  int finish();

  void afterFrame();
  // Every level asked for has its result.
  bool done() const { return done_; }
  const std::vector<LevelResult>& results() const { return results_; }
  // The autopilot on the car now (nullptr between scenes).
  Autopilot* pilot() const { return pilot_.get(); }

 private:
  void beginLevel();
  void watchLevel();
  // Closes the level's record; an empty `failure` means it was finished.
  void endLevel(std::string failure);
  void leaveAfterFailure();
  void pickInMenu();
  void say(const std::string& line);
  platform::SceneObject* levelRoot() const;
  double now() const;

  platform::GameHost& host_;
  Settings settings_;
  platform::Handle<Autopilot> pilot_;
  std::size_t zonesSeen_ = 0;
  // The level's save points, found once when it begins: one switched off has been passed.
  std::vector<platform::Handle<platform::SceneObject>> savePoints_;
  bool playing_ = false;  // a level's record is open
  bool leaving_ = false;  // its result is in; waiting for the next scene
  bool done_ = false;
  bool following_ = false;  // installed as the host's after-frame call
  int nextLevel_ = 0;
  int car_ = 0;  // the car the run drives, from its first level on
  LevelResult current_;
  double startedAt_ = 0.0;  // game clock when the level's scene was loaded
  double loadedAt_ = 0.0;   // ... and when the current scene was
  std::int32_t coinsAtStart_ = 0;
  std::int32_t coinsSeen_ = 0;
  std::int32_t livesSeen_ = 0;
  std::int32_t diamondsAtStart_ = 0;
  std::uint64_t loadsSeen_ = 0;
  std::uint64_t askedIn_ = UINT64_MAX;  // the load in which the menu was asked for a level
  std::vector<LevelResult> results_;
};
