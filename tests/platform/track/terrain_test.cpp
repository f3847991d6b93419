// SPDX-License-Identifier: MIT
// The ground around the twenty roads: it never comes up into a road or a jump's flight, it
// meets the road's edge where the road runs on the ground and falls away under bridges, the
// mesh and the collider are the field's own triangles, and the grass beside level 1's road
// holds a car with less grip than the tarmac.
#include "platform/track/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>

#include "platform/physics/collider.h"
#include "platform/physics/collision_groups.h"
#include "platform/physics/physics_service.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/level_file.h"
#include "platform/track/terrain_mesh.h"
#include "platform/track/track.h"
#include "tests/platform/track/level_track.h"
#include "tests/support/test_seed.h"
#include "tests/support/test_world.h"

namespace {

using json = nlohmann::json;

// A level's road and ground as its file expands, in the track's own frame.
struct LevelGround {
  platform::TrackLayout layout;
  platform::TerrainSettings settings;
  platform::TerrainField field;

  explicit LevelGround(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.json", level);
    json root;
    std::string why;
    EXPECT_TRUE(
        platform::expandLevelFile(testing_support::assetsDir() / "levels" / name, root, why))
        << why;
    const json& track = root["children"][0];
    const json& t = track["components"][0];
    std::vector<platform::TrackPiece> pieces;
    std::size_t bad = 0;
    EXPECT_TRUE(
        platform::parsePieces(t["pieces"].get<std::vector<std::string>>(), pieces, bad, why));
    layout = platform::layTrack(pieces, {t["width"].get<float>(), t["rails"].get<bool>()});
    const json& g = track["children"][0]["components"][0];
    settings.seed = g["seed"].get<std::uint32_t>();
    settings.hills = g["hills"].get<float>();
    settings.roughness = g["roughness"].get<float>();
    settings.water = g["water"].get<float>();
    field = platform::makeTerrainField(layout, settings);
  }
};

class EveryLevel : public ::testing::TestWithParam<int> {};

// Across the whole width of every section of road (a metre apart), the ground lies under the
// surface; over a jump's gap it lies well under the line the car flies along.
TEST_P(EveryLevel, TheGroundNeverRisesIntoTheRoad) {
  const LevelGround l(GetParam());
  const auto& s = l.layout.sections;
  int worst = 0;
  for (std::size_t k = 0; k < s.size(); ++k) {
    const glm::vec3 r = glm::normalize(glm::cross(s[k].up, s[k].forward));
    for (float t = -1.0f; t <= 1.0f; t += 0.125f) {
      const glm::vec3 p = s[k].position + r * (t * s[k].halfWidth);
      const float h = l.field.heightAt(p.x, p.z);
      if (h > p.y - 0.02f && ++worst <= 5)
        ADD_FAILURE() << "ground at " << h << " m over the road at " << p.y << " m, "
                      << s[k].distance << " m along, " << t * s[k].halfWidth << " m across";
    }
    if (k > 0 && s[k].hole)
      for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
        const glm::vec3 p = glm::mix(s[k - 1].position, s[k].position, t);
        EXPECT_LT(l.field.heightAt(p.x, p.z), p.y - 2.0f) << "the gap at " << s[k].distance << " m";
      }
  }
}

// Where plain road runs on the ground, the ground meets its edges a few metres out; under the
// middle of a bridge it lies deep.
TEST_P(EveryLevel, TheGroundMeetsTheRoadsEdgesAndFallsAwayUnderBridges) {
  const LevelGround l(GetParam());
  const auto& s = l.layout.sections;
  int met = 0;
  for (std::size_t k = 1; k + 1 < s.size(); k += 5) {
    const glm::vec3 r = glm::normalize(glm::cross(s[k].up, s[k].forward));
    if (s[k].surface == platform::TriangleMesh::Surface::Bridge) {
      const glm::vec3 p = s[k].position;
      // Its ends stand on the ravine's edges.
      if (k < 8 || k + 8 >= s.size() ||
          s[k - 8].surface != platform::TriangleMesh::Surface::Bridge ||
          s[k + 8].surface != platform::TriangleMesh::Surface::Bridge)
        continue;
      EXPECT_LT(l.field.heightAt(p.x, p.z), p.y - 5.0f) << "under the bridge at " << s[k].distance;
      continue;
    }
    // Plain flat road well away from anything carried over a void.
    bool plain = s[k].surface == platform::TriangleMesh::Surface::Road && s[k].up.y > 0.99999f;
    for (std::size_t m = (k > 30 ? k - 30 : 0); m < std::min(s.size(), k + 30) && plain; ++m)
      plain = !platform::overVoid(l.layout, m) && s[m].up.y > 0.99999f &&
              std::abs(s[m].forward.y) < 0.005f;
    if (!plain) continue;
    for (float side : {-1.0f, 1.0f})
      for (float out : {0.5f, 2.0f, 3.0f}) {
        const glm::vec3 p = s[k].position + r * (side * (s[k].halfWidth + out));
        EXPECT_NEAR(l.field.heightAt(p.x, p.z), s[k].position.y - 0.06f, 0.05f)
            << out << " m beside the road at " << s[k].distance << " m";
        ++met;
      }
  }
  EXPECT_GT(met, 30);
}

// Points beside the road's edges are not clear of it; points well out are.
TEST_P(EveryLevel, ScenerySeesWhereTheRoadIs) {
  const LevelGround l(GetParam());
  for (const auto& s : l.layout.sections) {
    if (s.up.y < 0.8f) continue;
    const glm::vec3 r = glm::normalize(glm::cross(glm::vec3(0, 1, 0), s.forward));
    const glm::vec3 edge = s.position + r * s.halfWidth;
    ASSERT_FALSE(l.field.clearOfRoad(s.position.x, s.position.z, 0.5f)) << s.distance;
    ASSERT_FALSE(l.field.clearOfRoad(edge.x + r.x * 1.5f, edge.z + r.z * 1.5f, 3.0f)) << s.distance;
  }
  // Far out beyond the road's reach everything is clear.
  const auto& fr = l.field.frame;
  EXPECT_TRUE(l.field.clearOfRoad(fr.lo.x + 5.0f, fr.lo.y + 5.0f, 10.0f));
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 21),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The field's numbers change the ground, and every mesh triangle is the field's own: drawn
// ground and asked ground agree at random points (seed printed).
TEST(TerrainField, SettingsShapeTheGroundAndTheMeshIsTheField) {
  const LevelGround l(2);
  platform::TerrainSettings flat = l.settings, other = l.settings;
  flat.hills = 0.0f;
  other.seed = l.settings.seed + 1;
  const platform::TerrainField f0 = platform::makeTerrainField(l.layout, flat);
  const platform::TerrainField f1 = platform::makeTerrainField(l.layout, other);
  const auto& fr = l.field.frame;
  const float x = fr.lo.x + 20.0f, z = fr.lo.y + 20.0f;  // far from the road
  EXPECT_NEAR(f0.heightAt(x, z), fr.base, 1e-3f);
  EXPECT_GT(std::abs(l.field.heightAt(x, z) - f1.heightAt(x, z)), 0.01f);

  const platform::TriangleMesh m = platform::terrainMesh(l.field, l.settings);
  const std::uint32_t seed = testing_support::testSeed();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::size_t> pick(0, m.indices.size() / 3 - 1);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int n = 0; n < 2000; ++n) {
    const std::size_t tri = pick(rng);
    const glm::vec3 a = m.positions[m.indices[tri * 3]], b = m.positions[m.indices[tri * 3 + 1]],
                    c = m.positions[m.indices[tri * 3 + 2]];
    if (m.surfaces[m.indices[tri * 3]] != platform::TriangleMesh::Surface::Ground) continue;
    ASSERT_GT(glm::cross(b - a, c - a).y, 0.0f) << "a triangle faces down (seed " << seed << ")";
    float u = unit(rng), v = unit(rng);
    if (u + v > 1.0f) u = 1.0f - u, v = 1.0f - v;
    const glm::vec3 p = a + (b - a) * u + (c - a) * v;
    ASSERT_NEAR(l.field.heightAt(p.x, p.z), p.y, 1e-3f) << "seed " << seed;
  }
}

// Seen from afar a chunk of ground may be drawn in far fewer triangles: they face up, cover
// the chunk's ground exactly (the same area, every vertex of its rim kept, so it meets a
// neighbour drawn near or far without a gap), and keep two blocks away from every road.
TEST(TerrainMesh, FarChunksCoverTheirGroundAndMeetTheirNeighbours) {
  for (int level : {2, 13}) {
    SCOPED_TRACE("level " + std::to_string(level));
    const LevelGround l(level);
    const platform::TriangleMesh m = platform::terrainMesh(l.field, l.settings);
    ASSERT_GT(m.farFrom, 0.0f);
    auto areaOf = [&](const std::vector<std::uint32_t>& idx, std::uint32_t first,
                      std::uint32_t count) {
      double area = 0.0;
      for (std::uint32_t k = first; k < first + count; k += 3) {
        const glm::vec3 a = m.positions[idx[k]], b = m.positions[idx[k + 1]],
                        c = m.positions[idx[k + 2]];
        const float up = glm::cross(b - a, c - a).y;
        EXPECT_GT(up, 0.0f) << "a triangle faces down";
        area += 0.5 * up;
      }
      return area;
    };
    std::size_t farParts = 0, near = 0, far = 0;
    for (const platform::TriangleMesh::Part& p : m.parts) {
      if (!p.farCount) continue;
      ++farParts;
      near += p.count;
      far += p.farCount;
      EXPECT_NEAR(areaOf(m.farIndices, p.farFirst, p.farCount), areaOf(m.indices, p.first, p.count),
                  1e-3 * areaOf(m.indices, p.first, p.count));
      glm::vec2 lo(1e30f), hi(-1e30f);
      for (std::uint32_t k = p.first; k < p.first + p.count; ++k) {
        const glm::vec3 q = m.positions[m.indices[k]];
        lo = glm::min(lo, glm::vec2(q.x, q.z));
        hi = glm::max(hi, glm::vec2(q.x, q.z));
      }
      std::set<std::uint32_t> rim, kept(m.farIndices.begin() + p.farFirst,
                                        m.farIndices.begin() + p.farFirst + p.farCount);
      for (std::uint32_t k = p.first; k < p.first + p.count; ++k) {
        const glm::vec3 q = m.positions[m.indices[k]];
        if (q.x == lo.x || q.x == hi.x || q.z == lo.y || q.z == hi.y) rim.insert(m.indices[k]);
      }
      for (std::uint32_t v : rim) EXPECT_TRUE(kept.count(v)) << "rim vertex " << v << " left out";
      for (std::uint32_t v : kept) EXPECT_GE(l.field.roadDistance.at(v), 32.0f);
    }
    EXPECT_GT(farParts, m.parts.size() / 4);
    EXPECT_LE(far * 4, near);
  }
}

// In the level scene the ground's collider is where the ground is drawn, all of it, with its own
// grip; past the drawn edge there is none (a car that drives off it falls where it sees an edge).
TEST(TerrainInTheLevel, TheColliderIsTheDrawnGroundWithLessGrip) {
  tracktest::LevelTrack t(1);
  platform::SceneObject& o = t.w.at(tracktest::levelRoot(1) + "/Track/Terrain");
  const auto* ground = o.getComponent<platform::Terrain>();
  ASSERT_NE(ground, nullptr);
  const auto* collider = o.getComponent<platform::MeshCollider>();
  ASSERT_NE(collider, nullptr);
  EXPECT_LT(collider->grip, 0.8f);
  const platform::PhysicsService& physics = *t.w.world().services().physics;
  const auto& fr = ground->field().frame;
  const glm::vec3 at = o.transform().position();
  const std::uint32_t seed = testing_support::testSeed();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> ux(fr.reachLo.x + 1.0f, fr.reachHi.x - 1.0f);
  std::uniform_real_distribution<float> uz(fr.reachLo.y + 1.0f, fr.reachHi.y - 1.0f);
  int hits = 0;
  for (int n = 0; n < 300; ++n) {
    const float x = ux(rng) + at.x, z = uz(rng) + at.z;
    const float h = ground->heightAt(x, z);
    const auto hit =
        physics.rayCast({x, h + 50.0f, z}, {x, h - 50.0f, z}, platform::collision_group::Static);
    ASSERT_TRUE(hit) << x << " " << z << " (seed " << seed << ")";
    if (hit->object != &o) continue;  // the road, a barrier or a prop on top
    ++hits;
    ASSERT_NEAR(hit->point.y, h, 0.05f) << x << " " << z << " (seed " << seed << ")";
  }
  EXPECT_GT(hits, 200);
  EXPECT_EQ(fr.reachLo, fr.lo) << "ground a car sees but falls through";
  EXPECT_EQ(fr.reachHi, fr.hi) << "ground a car sees but falls through";
  const float x = fr.hi.x + 2.0f + at.x, z = fr.hi.y + 2.0f + at.z;
  EXPECT_FALSE(physics.rayCast({x, 500.0f, z}, {x, -500.0f, z}, platform::collision_group::Static))
      << "a collider past the drawn ground's edge";
}

}  // namespace
