// SPDX-License-Identifier: MIT
// Nothing leaves a level by falling for ever: a car thrown off the road anywhere, even well past
// the track's furthest point in any direction, lands in a catch zone or on the world floor and
// costs a life. Each level's car is dropped beyond the track's extreme points.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/physics/rigidbody.h"
#include "platform/track/track.h"
#include "tests/level/level_fixture.h"
#include "tests/support/sanitizers.h"

namespace {

// About as far as a car at top speed (67 m/s) flies off the highest road before it comes down.
constexpr float kThrownFar = 300.0f;

class WorldFloor : public level_testing::LevelScene, public ::testing::WithParamInterface<int> {
 protected:
  const platform::TrackPath& path() {
    return w
        .at("@LevelSeletion:levels[" + std::to_string(MainMenuSelection::levelNo - 1) + "]/Track")
        .getComponent<platform::Track>()
        ->path();
  }
};

TEST_P(WorldFloor, ACarThrownPastTheTracksFurthestPointsIsCaught) {
  const int level = GetParam();
  setKey("CameraChecking", 1);  // no intro
  startLevel(level);
  // The road's extreme points in the world, and its lowest point.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (double d = 0.0; d <= path().length(); d += 2.0) {
    const glm::vec3 p = path().at(d).position;
    lo = glm::min(lo, p), hi = glm::max(hi, p);
  }
  const glm::vec3 mid = (lo + hi) * 0.5f;
  const std::vector<std::pair<const char*, glm::vec3>> drops = {
      {"west", {lo.x - kThrownFar, hi.y + 5.0f, mid.z}},
      {"east", {hi.x + kThrownFar, hi.y + 5.0f, mid.z}},
      {"south", {mid.x, hi.y + 5.0f, lo.z - kThrownFar}},
      {"north", {mid.x, hi.y + 5.0f, hi.z + kThrownFar}},
      {"corner", {hi.x + kThrownFar, hi.y + 5.0f, hi.z + kThrownFar}},
  };
  for (const auto& [where, at] : drops) {
    // The sanitizers see the same code in every direction: there the farthest drop stands for all.
    if (testing_support::kUnderSanitizers && std::string(where) != "corner") continue;
    SCOPED_TRACE(where);
    startLevel(level);
    w.frames(2);
    car().transform().setPosition(at);
    car().getComponent<platform::Rigidbody>()->setVelocity(glm::vec3(0.0f));
    // From the highest road to the floor 40 m under the lowest takes a few seconds.
    const double fall = std::sqrt(2.0 * (hi.y - lo.y + 60.0) / 9.81) + 2.0;
    for (int i = 0; i < static_cast<int>(fall * 60.0) && key("AutoStart") == 0; ++i) w.frames(1);
    EXPECT_EQ(key("AutoStart"), 1)
        << "the car fell past everything from " << at.x << " " << at.y << " " << at.z;
    setKey("AutoStart", 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, WorldFloor, ::testing::Range(1, 21),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
