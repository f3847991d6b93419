// SPDX-License-Identifier: MIT
// A code-made triangle mesh as a collider: its body is built with the scene load, before the
// first frame, and a mesh with the triangles of one loaded lately reuses that one's tree (a
// level started again) and still holds a body up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/physics/bullet_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "tests/support/test_world.h"

namespace {

using platform::SceneObject;
using platform::TriangleMesh;
using testing_support::TestWorld;

// A flat strip along +Z at `height`, one metre wide, of `squares` unit squares (two triangles
// each), written from its start to its end as a road is.
std::shared_ptr<const TriangleMesh> strip(int squares, float height = 0.0f) {
  auto m = std::make_shared<TriangleMesh>();
  for (int i = 0; i <= squares; ++i) {
    m->positions.push_back({-0.5f, height, static_cast<float>(i)});
    m->positions.push_back({0.5f, height, static_cast<float>(i)});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(squares); ++i) {
    const std::uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
  }
  m->normals.assign(m->positions.size(), glm::vec3(0, 1, 0));
  return m;
}

// A scene of the road alone, or the road and a ball dropped over its far end.
platform::SceneBuild roadScene(platform::World& world, std::shared_ptr<const TriangleMesh> mesh,
                               bool ball) {
  platform::SceneBuild build;
  build.buildIndex = 2;
  build.roots.push_back(world.createDetached("Road"));
  SceneObject& road = *build.roots.back();
  auto& r = road.addComponent<platform::MeshRenderer>();
  r.shape = platform::MeshRenderer::Shape::Triangles;
  const float end = static_cast<float>(mesh->positions.back().z);
  r.triangles = mesh;
  auto& c = road.addComponent<platform::MeshCollider>();
  c.shape = platform::MeshCollider::Shape::Triangles;
  c.triangles = std::move(mesh);
  if (ball) {
    build.roots.push_back(world.createDetached("Ball"));
    SceneObject& b = *build.roots.back();
    b.transform().setLocalPosition({0.0f, 2.0f, end - 0.5f});
    b.addComponent<platform::SphereCollider>().radius = 0.25f;
    b.addComponent<platform::Rigidbody>().mass = 1.0f;
  }
  return build;
}

TEST(TrackShape, TheRoadsBodyIsBuiltWithTheLoadNotInTheFirstFrame) {
  TestWorld w;
  w.world().replaceScene(roadScene(w.world(), strip(8), false));
  EXPECT_EQ(w.host().physics().bodyCount(), 1);
  EXPECT_EQ(w.host().physics().stepCount(), 0u);
}

// Two scenes loaded one after the other; the second road's ball must come to rest on it.
struct ReuseCase {
  const char* name;
  int squares;    // of the second road (the first has 600)
  float height;   // of the second road
  bool sameMesh;  // the second scene shares the first one's mesh object
  std::size_t trees;
};

class TreeReuse : public testing::TestWithParam<ReuseCase> {};

TEST_P(TreeReuse, OnlyOtherTrianglesBuildATree) {
  const ReuseCase& c = GetParam();
  TestWorld w;
  platform::World& world = w.world();
  const auto first = strip(600);
  world.replaceScene(roadScene(world, first, false));
  w.frames(1);
  const auto second = c.sameMesh ? first : strip(c.squares, c.height);
  world.replaceScene(roadScene(world, second, true));
  w.seconds(2.0);
  EXPECT_EQ(w.host().physics().impl().trees.built(), c.trees);
  EXPECT_NEAR(world.findRoot("Ball")->transform().position().y, c.height + 0.25f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(TrackShape, TreeReuse,
                         testing::Values(ReuseCase{"TheSameMeshAgain", 600, 0.0f, true, 1},
                                         ReuseCase{"AnEqualCopy", 600, 0.0f, false, 1},
                                         ReuseCase{"ALongerRoad", 900, 0.0f, false, 2},
                                         ReuseCase{"TheSameRoadHigher", 600, 1.0f, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
