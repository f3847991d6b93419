// SPDX-License-Identifier: MIT
// A headless run for tests: the real host (world, services, scene files) with an in-memory or
// temporary save store, a fixed frame time and a captured log.
//
//   TestWorld w;                       // in-memory save, 60 fps
//   w.start(0);                        // the boot scene file
//   w.seconds(3.0);
//   EXPECT_EQ(w.world().activeSceneIndex(), 1);
#pragma once

#include <filesystem>
#include <string>

#include "platform/host/game_host.h"

namespace testing_support {

// A folder under the system's temp dir, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path assetsDir();

struct TestWorldOptions {
  std::filesystem::path dataDir;  // empty: in-memory save store
  double fps = 60.0;
  std::uint64_t seed = 1;
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldOptions options = {});

  platform::GameHost& host() { return host_; }
  platform::World& world() { return host_.world(); }
  platform::SaveStore& save() { return host_.save(); }
  platform::Log& log() { return host_.log(); }

  // Loads a scene file by build index or by name under assets/scenes; fails the test on error.
  void start(int buildIndex);
  void startFile(const std::string& sceneFileName);

  void frames(int n);
  void seconds(double s);  // whole frames at the fixed frame time
  // An object in the running scene (tests that build their own small scene).
  platform::SceneObject& object(const std::string& name, platform::SceneObject* parent = nullptr);
  // The object at a scenario-style path; fails the test when there is none.
  platform::SceneObject& at(const std::string& path);

 private:
  platform::GameHost host_;
};

}  // namespace testing_support
