// SPDX-License-Identifier: MIT
// Wiring of one run; the only place that knows every service.
#include "platform/host/game_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/reflection.h"

namespace platform {

namespace fs = std::filesystem;

std::vector<fs::path> assetsPlaces(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  std::vector<fs::path> places;
  if (!exe.empty()) {
    const fs::path bin = exe.parent_path();
    places.push_back((bin / STUNTDRIVE_DATA_FROM_BIN).lexically_normal());
    if (places.back() != (bin / ".." / "share" / "stuntdrive").lexically_normal())
      places.push_back((bin / ".." / "share" / "stuntdrive").lexically_normal());
    places.push_back(bin / "assets");
  }
#ifdef STUNTDRIVE_SOURCE_ASSETS
  places.emplace_back(STUNTDRIVE_SOURCE_ASSETS);
#endif
  const char* xdg = std::getenv("XDG_DATA_DIRS");
  const std::string dirs = xdg && *xdg ? xdg : "/usr/local/share:/usr/share";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    if (end > at) places.push_back(fs::path(dirs.substr(at, end - at)) / "stuntdrive");
    at = end + 1;
  }
  return places;
}

fs::path defaultAssetsDir(const char* argv0) {
  if (const char* env = std::getenv("STUNTDRIVE_ASSETS"); env && *env) return env;
  std::error_code ec;
  for (const fs::path& p : assetsPlaces(argv0))
    if (fs::is_directory(p / "scenes", ec)) return p;
#ifdef STUNTDRIVE_SOURCE_ASSETS
  return STUNTDRIVE_SOURCE_ASSETS;
#else
  return "assets";
#endif
}

fs::path defaultCacheDir() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return fs::path(xdg) / "stuntdrive";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".cache" / "stuntdrive";
  return {};
}

GameHost::GameHost(HostOptions options)
    : options_(std::move(options)), random_(options_.seed), scenes_(options_.assetsDir / "scenes") {
  if (options_.fps <= 0.0) options_.fps = 60.0;
  Services s;
  s.save = &save_;
  s.log = &log_;
  s.random = &random_;
  s.app = &app_;
  s.ads = &ads_;
  s.audio = &audio_;
  s.analytics = &analytics_;
  s.input = &input_;
  s.renderStats = &renderStats_;
  s.settings = &settings_;
  s.physics = &physics_;
  if (!options_.cacheDir.empty()) physics_.setTreeCache(options_.cacheDir / "trees");
  app_.input = &input_;
  world_ = std::make_unique<World>(s);
  // Devices first, then the pointer on the UI they moved and the menu keys on what it left
  // shown, before anything else of the frame.
  world_->addSystem(&inputSystem_);
  world_->addSystem(&pointerRouter_);
  world_->addSystem(&focusNavigator_);
  world_->addSystem(&ads_);
  world_->addSystem(&physics_);
  world_->setSceneProvider(scenes_.provider(*world_));
  world_->onLoadError = [this](const std::string& why) {
    lastLoadError_ = why;
    std::fprintf(stderr,
                 "stuntdrive: the scene could not be loaded; staying in the current one:\n%s\n",
                 why.c_str());
  };
  // Selection fields and Instance statics start afresh with every run, also in a test process.
  Registry::instance().resetStatics();
}

GameHost::~GameHost() {
  world_.reset();  // may already be gone after closeSave()
  save_.commitFrame();
}

void GameHost::openSave() {
  if (options_.dataDir.empty()) {
    save_.openInMemory();
    return;
  }
  save_.open(options_.dataDir,
             [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
  analytics_.open(options_.dataDir);
}

void GameHost::prepareRoads(int buildIndex) {
  // A copy of the library: the worker may still read files after this host's members go.
  physics_.prepareTrees([library = scenes_, buildIndex](const PhysicsService::EachMesh& each) {
    library.levelRoads(buildIndex, each);
  });
}

bool GameHost::start(int buildIndex, std::string& error) {
  const bool ok = world_->loadNow(buildIndex, &error);
  save_.commitFrame();
  save_.checkpoint();
  checkpointedScene_ = world_->activeSceneIndex();
  return ok;
}

bool GameHost::startFile(const fs::path& sceneFile, std::string& error) {
  SceneBuild build;
  std::vector<std::string> errors;
  if (!scenes_.buildFile(*world_, sceneFile, build, errors)) {
    error.clear();
    for (const auto& e : errors) error += (error.empty() ? "" : "\n") + e;
    return false;
  }
  world_->replaceScene(std::move(build));
  save_.commitFrame();
  save_.checkpoint();
  checkpointedScene_ = world_->activeSceneIndex();
  return true;
}

void GameHost::step() { step(frameTime()); }

void GameHost::step(double dt) {
  world_->frame(dt);
  if (afterFrame) afterFrame();
  save_.commitFrame();
  // A scene load or a pause already takes the player's attention, so the disk work of folding
  // the log in is asked for then (it runs off this thread either way).
  const bool paused = world_->time().timeScale == 0.0;
  if (world_->activeSceneIndex() != checkpointedScene_ || (paused && !paused_)) {
    checkpointedScene_ = world_->activeSceneIndex();
    save_.checkpoint();
  }
  paused_ = paused;
}

std::size_t GameHost::closeSave() {
  // The world goes first: what its objects write as they are torn down is saved too.
  world_.reset();
  save_.commitFrame();
  return save_.close();
}

}  // namespace platform
