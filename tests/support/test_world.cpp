// SPDX-License-Identifier: MIT
// The shared test fixture.
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>

#include "platform/scenario/scene_path.h"

namespace testing_support {

namespace fs = std::filesystem;

// The random number separates programs running at once, and the counter separates folders made
// within one program.
TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = fs::temp_directory_path() /
          ("stuntdrive-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path assetsDir() {
  if (const char* env = std::getenv("STUNTDRIVE_ASSETS"); env && *env) return env;
  return platform::defaultAssetsDir(nullptr);
}

namespace {
platform::HostOptions hostOptions(const TestWorldOptions& o) {
  platform::HostOptions h;
  h.assetsDir = assetsDir();
  h.dataDir = o.dataDir;
  h.fps = o.fps;
  h.seed = o.seed;
  return h;
}
}  // namespace

// The save store is opened here, before a test can load a scene.
TestWorld::TestWorld(TestWorldOptions options) : host_(hostOptions(options)) { host_.openSave(); }

void TestWorld::start(int buildIndex) {
  std::string why;
  // ASSERT_TRUE returns from this function only, so the calling test carries on after a failed
  // start.
  ASSERT_TRUE(host_.start(buildIndex, why)) << why;
}

void TestWorld::startFile(const std::string& name) {
  std::string why;
  ASSERT_TRUE(host_.startFile(assetsDir() / "scenes" / name, why)) << why;
}

void TestWorld::frames(int n) {
  for (int i = 0; i < n; ++i) host_.step();
}

void TestWorld::seconds(double s) {
  // Rounds to the nearest frame, so 1.2 s at 60 fps is 72, and a product a hair under a whole
  // number doesn't lose one.
  frames(static_cast<int>(std::llround(s * host_.options().fps)));
}

platform::SceneObject& TestWorld::object(const std::string& name, platform::SceneObject* parent) {
  return world().createObject(name, parent);
}

platform::SceneObject& TestWorld::at(const std::string& path) {
  platform::PathTarget t;
  std::string why;
  const bool found = platform::resolvePath(world(), path, t, why);
  EXPECT_TRUE(found) << path << ": " << why;
  // The expectation above has already recorded the path and reason. Aborting ends the whole test
  // program, since there is no object to return a reference to.
  if (!found) std::abort();  // a test that cannot find its object cannot go on
  return *t.object;
}

}  // namespace testing_support
