// SPDX-License-Identifier: MIT
// Roads' trees made ahead on the worker: each is the very tree Bullet builds itself, shapeFor
// takes it instead of building one, and only for the same triangles at the same scale.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/physics/bullet_bridge.h"
#include "platform/physics/triangle_shape.h"
#include "tests/platform/physics/tree_test_support.h"
#include "tests/support/test_world.h"

namespace {

using platform::TriangleMesh;
using platform::TriangleTrees;
using MeshPtr = std::shared_ptr<const TriangleMesh>;

using tree_tests::image;
using tree_tests::road;
using tree_tests::treeOf;

// A road with a vertex far out that no triangle uses: it is no part of the shape.
std::shared_ptr<TriangleMesh> roadWithALooseVertex() {
  auto m = road(120, -60.0f);
  m->positions.push_back({500.0f, -500.0f, 900.0f});
  return m;
}

// Bullet's own shape of the mesh, box and tree built the way it builds them by itself.
struct PlainShape {
  btTriangleIndexVertexArray array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  PlainShape(TriangleMesh& mesh, const glm::vec3& scale)
      : array(static_cast<int>(mesh.triangleCount()), reinterpret_cast<int*>(mesh.indices.data()),
              3 * sizeof(std::uint32_t), static_cast<int>(mesh.positions.size()),
              &mesh.positions[0].x, sizeof(glm::vec3)) {
    array.setScaling(platform::toBt(scale));
    shape = std::make_unique<btBvhTriangleMeshShape>(&array, true, true);
  }
};

void expectSameBox(btCollisionShape& a, btCollisionShape& b) {
  btTransform id;
  id.setIdentity();
  btVector3 loA, hiA, loB, hiB;
  a.getAabb(id, loA, hiA);
  b.getAabb(id, loB, hiB);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loA[i], loB[i]) << "axis " << i;
    EXPECT_EQ(hiA[i], hiB[i]) << "axis " << i;
  }
}

struct MeshCase {
  const char* name;
  std::shared_ptr<TriangleMesh> (*mesh)();
  glm::vec3 scale;
};

class MadeAhead : public testing::TestWithParam<MeshCase> {};

TEST_P(MadeAhead, IsTheTreeBulletBuildsAndIsTakenNotBuilt) {
  const auto mesh = GetParam().mesh();
  const glm::vec3 scale = GetParam().scale;
  PlainShape plain(*mesh, scale);

  TriangleTrees inline_;
  auto built = inline_.shapeFor(mesh, scale);
  EXPECT_EQ(inline_.built(), 1u);
  expectSameBox(*built, *plain.shape);
  EXPECT_EQ(image(treeOf(*built)), image(*plain.shape->getOptimizedBvh()));

  TriangleTrees ahead;
  const MeshPtr copy = std::make_shared<const TriangleMesh>(*mesh);  // another object, same data
  ahead.prepare([copy](const auto& each) { each(copy); }, scale);
  ahead.waitPrepared();
  EXPECT_EQ(ahead.madeAhead(), 1u);
  auto taken = ahead.shapeFor(mesh, scale);
  EXPECT_EQ(ahead.built(), 0u);
  EXPECT_EQ(ahead.takenAhead(), 1u);
  expectSameBox(*taken, *plain.shape);
  EXPECT_EQ(image(treeOf(*taken)), image(*plain.shape->getOptimizedBvh()));
}

INSTANTIATE_TEST_SUITE_P(
    TreeWorker, MadeAhead,
    testing::Values(MeshCase{"Road", [] { return road(400); }, glm::vec3(1.0f)},
                    MeshCase{"BelowAndBehindTheOriginScaled", [] { return road(257, -300.0f); },
                             glm::vec3(2.0f, 0.5f, 1.5f)},
                    MeshCase{"AVertexNoTriangleUses", roadWithALooseVertex, glm::vec3(1.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TreeWorker, OnlyTheSameTrianglesAtTheSameScaleTakeATreeMadeAhead) {
  TriangleTrees trees;
  const MeshPtr made = road(100);
  trees.prepare(
      [made](const auto& each) {
        each(nullptr);
        each(made);
      },
      glm::vec3(1.0f));
  trees.waitPrepared();
  EXPECT_EQ(trees.madeAhead(), 1u);
  trees.shapeFor(road(101), glm::vec3(1.0f));
  trees.shapeFor(road(100), glm::vec3(1.0f, 2.0f, 1.0f));
  EXPECT_EQ(trees.takenAhead(), 0u);
  EXPECT_EQ(trees.built(), 2u);
  trees.shapeFor(road(100), glm::vec3(1.0f));
  EXPECT_EQ(trees.takenAhead(), 1u);
  EXPECT_EQ(trees.built(), 2u);
}

// With a cache folder the worker leaves its trees there, holding none in memory, and the load
// reads them back.
TEST(TreeWorker, WithACacheFolderTheTreesAreLeftThere) {
  testing_support::TempDir dir;
  TriangleTrees trees;
  trees.setCacheDir(dir.path());
  const MeshPtr made = road(100);
  trees.prepare([made](const auto& each) { each(made); }, glm::vec3(1.0f));
  trees.waitPrepared();
  EXPECT_EQ(trees.madeAhead(), 1u);
  EXPECT_TRUE(std::filesystem::exists(trees.cacheFile(*made, glm::vec3(1.0f))));
  auto shape = trees.shapeFor(road(100), glm::vec3(1.0f));
  EXPECT_EQ(trees.built(), 0u);
  EXPECT_EQ(trees.read(), 1u);
  EXPECT_EQ(trees.takenAhead(), 0u);
  TriangleTrees fresh;
  EXPECT_EQ(image(treeOf(*shape)), image(treeOf(*fresh.shapeFor(road(100), glm::vec3(1.0f)))));
}

// A job that would go on for ever is stopped when its worker goes (the game ending), and the
// worker is gone only once the job has returned.
TEST(TreeWorker, AJobStopsWhenTheWorkerGoes) {
  std::atomic<bool> returned{false};
  {
    TriangleTrees trees;
    trees.prepare(
        [&returned](const auto& each) {
          while (each(road(50))) {
          }
          returned = true;
        },
        glm::vec3(1.0f));
    while (trees.madeAhead() < 2) std::this_thread::yield();
  }
  EXPECT_TRUE(returned);
}

}  // namespace
