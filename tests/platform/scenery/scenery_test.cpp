// SPDX-License-Identifier: MIT
// The scenery of the twenty levels in the real level scene: thousands of instances, none of
// them in the road's corridor or in a catch zone, the same on every load; and each theme gives
// its levels their own sky, ground palette and kinds of scenery.
#include "platform/scenery/scenery.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <map>
#include <set>

#include "platform/physics/collider.h"
#include "platform/render/draw_list.h"
#include "platform/render/sky.h"
#include "platform/scenery/ground_palette.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;
using platform::Scenery;

// What stands beside the road rather than scattered over the land.
bool dressing(const std::string& kind) {
  for (const char* k : {"fence", "lampPost", "banner", "grandstand", "arrowBoard", "post"})
    if (kind == k) return true;
  return false;
}

class LevelScenery : public LevelScene {
 protected:
  // The running level's, or nullptr.
  Scenery* scenery() {
    Scenery* found = nullptr;
    for (Scenery* s : world().componentsOf<Scenery>())
      if (s->isActiveAndEnabled()) found = s;
    return found;
  }
  platform::SceneObject& root() {
    return w.at("@LevelSeletion:levels[" + std::to_string(MainMenuSelection::levelNo - 1) + "]");
  }
};

// Every scattered instance stands clear of the road by its half-width and the clearance (its own
// width included), and overlaps no catch zone's box anywhere between its foot and its top.
TEST_F(LevelScenery, NothingStandsInTheRoadsCorridorOrACatchZoneOnAnyLevel) {
  int zoned = 0;  // levels with catch zones (where the road leaves the ground)
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    startLevel(level);
    ASSERT_NE(scenery(), nullptr);
    const Scenery& s = *scenery();
    ASSERT_TRUE(s.set);
    EXPECT_GT(s.set->instanceCount(), 1000u);
    const auto& samples = s.track.get()->path().samples();
    ASSERT_FALSE(samples.empty());
    struct Box {
      glm::mat4 toLocal;
      glm::vec3 half;
    };
    std::vector<Box> boxes;
    platform::SceneObject* catches = root().findChild("CatchZones");
    ASSERT_NE(catches, nullptr);
    for (std::size_t i = 0; i < catches->childCount(); ++i) {
      platform::SceneObject& z = *catches->child(i);
      const auto* box = z.getComponent<platform::BoxCollider>();
      ASSERT_NE(box, nullptr);
      boxes.push_back({glm::inverse(z.transform().worldMatrix()), box->size * 0.5f});
    }
    zoned += boxes.empty() ? 0 : 1;
    for (const platform::InstancedKind& k : s.set->kinds())
      for (const platform::SceneryInstance& in : k.instances) {
        if (dressing(k.name)) break;
        const glm::vec3 p(in.model[3]);
        // The footprint's reach from its centre: a square turned any way round.
        const float half = 0.71f * glm::length(glm::vec3(in.model[0]));
        const float height = glm::length(glm::vec3(in.model[1]));
        for (const platform::TrackSample& t : samples) {
          const float keep = t.halfWidth + s.clearance + half;
          const glm::vec2 d(t.position.x - p.x, t.position.z - p.z);
          ASSERT_GE(glm::dot(d, d), keep * keep - 1e-3f)
              << k.name << " at " << p.x << ", " << p.z << " by the road at " << t.distance << " m";
        }
        for (const Box& b : boxes)
          for (float up : {-0.5f, 0.0f, 0.5f}) {
            const glm::vec3 q(b.toLocal * glm::vec4(p + glm::vec3(0, up * height, 0), 1.0f));
            const float dx = std::max(std::abs(q.x) - b.half.x, 0.0f),
                        dz = std::max(std::abs(q.z) - b.half.z, 0.0f);
            ASSERT_FALSE(dx * dx + dz * dz < half * half && std::abs(q.y) < b.half.y)
                << k.name << " at " << p.x << ", " << p.y << ", " << p.z << " in a catch zone";
          }
      }
  }
  EXPECT_GT(zoned, 0) << "no level has a drop to keep the scenery out of";
}

// The track-side dressing stands beside the road, never on its deck (a lamp's arm may reach
// over it, high above the cars): grandstands by the start and the finish on both sides, fences
// along the straights, and an arrow board before a sharp turn.
TEST_F(LevelScenery, DressingStandsBesideTheRoadNeverOnIt) {
  for (int level : {2, 9, 14, 20}) {
    SCOPED_TRACE("level " + std::to_string(level));
    startLevel(level);
    ASSERT_NE(scenery(), nullptr);
    const Scenery& s = *scenery();
    const auto& samples = s.track.get()->path().samples();
    std::map<std::string, std::size_t> counts;
    for (const platform::InstancedKind& k : s.set->kinds()) {
      if (!dressing(k.name) || k.name == "post") continue;
      counts[k.name] += k.instances.size();
      for (const platform::SceneryInstance& in : k.instances) {
        const glm::vec3 p(in.model[3]);
        for (const platform::TrackSample& t : samples) {
          if (std::abs(t.position.y - p.y) > 30.0f) continue;  // a road far above or below
          const glm::vec2 d(t.position.x - p.x, t.position.z - p.z);
          ASSERT_GE(glm::length(d), t.halfWidth + 1.0f)
              << k.name << " at " << p.x << ", " << p.z << " on the road at " << t.distance << " m";
        }
      }
    }
    EXPECT_EQ(counts["grandstand"], 4u);
    EXPECT_GT(counts["fence"], 10u);
    EXPECT_GT(counts["lampPost"], 2u);
    EXPECT_GE(counts["arrowBoard"], 1u);
  }
}

// A level's scenery comes from its seed alone: a second load lays out the very same instances.
TEST_F(LevelScenery, TheSameLevelGetsTheSameSceneryOnEveryLoad) {
  startLevel(3);
  ASSERT_NE(scenery(), nullptr);
  const auto first = scenery()->set;
  ASSERT_TRUE(first);
  startLevel(3);
  ASSERT_NE(scenery(), nullptr);
  const auto second = scenery()->set;
  ASSERT_TRUE(second);
  ASSERT_NE(first.get(), second.get());
  ASSERT_EQ(first->kinds().size(), second->kinds().size());
  for (std::size_t k = 0; k < first->kinds().size(); ++k) {
    const auto& a = first->kinds()[k].instances;
    const auto& b = second->kinds()[k].instances;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].model, b[i].model);
      ASSERT_EQ(a[i].tint, b[i].tint);
    }
  }
}

struct Look {
  glm::vec4 sky;
  platform::SkyLook::Far far;
  glm::vec4 ground, grass;
  std::set<std::string> kinds;
};

// One level of each theme (meadow, desert, alpine, dusk city): the frame's sky colour is the
// theme's whichever sky material the level drew, and sky, horizon, ground, palette and kinds
// all differ from every other theme's.
TEST_F(LevelScenery, EachThemeGivesItsOwnSkyPaletteAndScenery) {
  std::vector<Look> looks;
  for (int level : {1, 6, 11, 16}) {
    SCOPED_TRACE("level " + std::to_string(level));
    startLevel(level);
    const platform::Sky* sky = platform::Sky::current(world());
    ASSERT_NE(sky, nullptr);
    ASSERT_GT(sky->horizonColor.a, 0.0f);
    w.frames(1);
    const platform::DrawList list = platform::buildDrawList(world());
    EXPECT_EQ(list.sky.color, sky->horizonColor);
    EXPECT_EQ(list.clearColor, sky->horizonColor);
    platform::SceneObject* track = root().findChild("Track");
    ASSERT_NE(track, nullptr);
    platform::SceneObject* ground = track->findChild("Terrain");
    ASSERT_NE(ground, nullptr);
    const auto* palette = ground->getComponent<platform::GroundPalette>();
    ASSERT_NE(palette, nullptr);
    Look l{list.sky.color,
           list.sky.look.farShape,
           ground->getComponent<platform::MeshRenderer>()->color,
           palette->grass,
           {}};
    ASSERT_NE(scenery(), nullptr);
    for (const platform::InstancedKind& k : scenery()->set->kinds()) l.kinds.insert(k.name);
    looks.push_back(l);
  }
  for (std::size_t i = 0; i < looks.size(); ++i)
    for (std::size_t j = i + 1; j < looks.size(); ++j) {
      SCOPED_TRACE("themes " + std::to_string(i) + " and " + std::to_string(j));
      EXPECT_NE(looks[i].sky, looks[j].sky);
      EXPECT_NE(looks[i].far, looks[j].far);
      EXPECT_NE(looks[i].ground, looks[j].ground);
      EXPECT_NE(looks[i].grass, looks[j].grass);
      EXPECT_NE(looks[i].kinds, looks[j].kinds);
    }
}

}  // namespace
