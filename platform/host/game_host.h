// SPDX-License-Identifier: MIT
// Owns one run of the game: the services, the world, the scene library, and the frame step.
//
// Used by the game's main(), the scenario runner and the tests alike, so all three run the
// same frame: world frame, then the save store's end-of-frame commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_service.h"
#include "platform/analytics/analytics_service.h"
#include "platform/app/app_services.h"
#include "platform/app/desktop_settings.h"
#include "platform/audio/audio_service.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/render_stats.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"
#include "platform/input/input_system.h"
#include "platform/physics/physics_service.h"
#include "platform/save/save_store.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/pointer_router.h"

namespace platform {

struct HostOptions {
  std::filesystem::path assetsDir;  // holds scenes/
  std::filesystem::path dataDir;    // holds save.db; empty: an in-memory store
  std::filesystem::path cacheDir;   // what can be made again, kept to save time; empty: none
  double fps = 60.0;
  std::uint64_t seed = 0x5eed;
};

// Where the scene files are (a folder holding scenes/): $STUNTDRIVE_ASSETS; else where an
// install puts them relative to the executable (../share/stuntdrive, or assets/ beside it); else
// the source tree the build came from (a build-tree run); else stuntdrive/ under each of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share). The first that exists wins; with none,
// the source tree's path or "assets", so the error names a place.
std::filesystem::path defaultAssetsDir(const char* argv0);
// $XDG_CACHE_HOME/stuntdrive, else $HOME/.cache/stuntdrive; empty with neither set.
std::filesystem::path defaultCacheDir();
// Every place defaultAssetsDir looks, in its order (for the message when none holds scenes/).
std::vector<std::filesystem::path> assetsPlaces(const char* argv0);

class GameHost {
 public:
  explicit GameHost(HostOptions options);
  ~GameHost();

  // Opens the save file and the analytics file (messages go to stderr). Call once, before the
  // first scene; with no data folder both stay in memory.
  void openSave();

  // Makes the collision trees of the roads of that scene's levels on a worker thread while
  // the game goes on (the menu shows), so a level's first start takes its tree ready-made.
  // Call after the cache folder is set (the constructor does), once per run.
  void prepareRoads(int buildIndex);

  // Loads the first scene at once; false with the message when its file is bad.
  bool start(int buildIndex, std::string& error);
  bool startFile(const std::filesystem::path& sceneFile, std::string& error);

  // One frame of 1/fps seconds (or of `dt`, for the window's real-time loop), then the save commit.
  // A frame that loaded a scene or paused the game also has the save's log folded into its file,
  // on the save's background connection.
  void step();
  void step(double dt);

  // The end of the run (nothing may use the host after it): tears down the world, writes what
  // the save still holds back, retrying for about a second, and closes it. Returns how many
  // values could not be written (already reported).
  std::size_t closeSave();
  double frameTime() const { return 1.0 / options_.fps; }
  // Runs after each frame's world step, before its save commit, whoever steps the host (the
  // game's loops, the scenario runner): how a driver outside the scene (--autoplay) follows it.
  std::function<void()> afterFrame;
  const HostOptions& options() const { return options_; }

  World& world() { return *world_; }
  Services& services() { return world_->services(); }
  SaveStore& save() { return save_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  AppServices& app() { return app_; }
  // Defaults unless the game's main read the file (window runs); the settings panel edits them.
  DesktopSettings& settings() { return settings_; }
  AdService& ads() { return ads_; }
  AudioService& audio() { return audio_; }
  AnalyticsService& analytics() { return analytics_; }
  InputState& input() { return input_; }
  // Reads the devices at each frame's start; give it a backend (the window's, a recording).
  InputSystem& inputSystem() { return inputSystem_; }
  PointerRouter& pointerRouter() { return pointerRouter_; }
  FocusNavigator& focusNavigator() { return focusNavigator_; }
  PhysicsService& physics() { return physics_; }
  SceneLibrary& scenes() { return scenes_; }

  // Failed runtime loads, joined (the scene that was running goes on).
  const std::string& lastLoadError() const { return lastLoadError_; }

 private:
  HostOptions options_;
  SaveStore save_;
  Log log_;
  Random random_;
  AppServices app_;
  DesktopSettings settings_;
  AdService ads_;  // lives for the run, across scene loads
  AudioService audio_;
  AnalyticsService analytics_;
  InputState input_;
  RenderStats renderStats_;
  InputSystem inputSystem_{input_};
  PointerRouter pointerRouter_{input_};
  FocusNavigator focusNavigator_{input_};
  PhysicsService physics_;  // before world_: the world's teardown removes its bodies
  SceneLibrary scenes_;
  std::string lastLoadError_;
  int checkpointedScene_ = -1;
  bool paused_ = false;
  std::unique_ptr<World> world_;  // last: it dies first, while the services it uses still live
};

}  // namespace platform
