// SPDX-License-Identifier: MIT
// The roads' collision trees kept in a cache folder between runs: a later run reads the very
// tree an earlier one built, and a damaged or foreign file is never walked but built again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/bullet_bridge.h"
#include "platform/physics/triangle_shape.h"
#include "tests/platform/physics/tree_test_support.h"
#include "tests/support/test_world.h"

namespace {

using platform::TriangleMesh;
using platform::TriangleTrees;

using tree_tests::image;
using tree_tests::road;
using tree_tests::treeOf;

// The height of the road under (x, z), found by a ray through the shape's tree; -100 for none.
float heightUnder(btCollisionShape& shape, float x, float z) {
  // The shape is tested directly, without a physics world: rayTestSingle needs only a collision
  // object to name in its result. The ray drops from y 10 to y -10, so a surface outside that span
  // counts as none, and -100 can't be mistaken for a height it found.
  btCollisionObject body;
  body.setCollisionShape(&shape);
  const btVector3 from(x, 10.0f, z), to(x, -10.0f, z);
  // The ends are given twice: here so the hit point can be worked out from the fraction met, and
  // below as transforms for the cast itself.
  btCollisionWorld::ClosestRayResultCallback hit(from, to);
  btTransform at;
  at.setIdentity();
  btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  btCollisionWorld::rayTestSingle(fromT, toT, &body, &shape, at, hit);
  return hit.hasHit() ? hit.m_hitPointWorld.y() : -100.0f;
}

TEST(TreeCache, ALaterRunReadsTheTreeTheFirstBuilt) {
  testing_support::TempDir dir;
  const glm::vec3 scale(1.0f);
  TriangleTrees first;
  first.setCacheDir(dir.path());
  auto built = first.shapeFor(road(400), scale);
  EXPECT_EQ(first.built(), 1u);
  // The file is asked for with a freshly made road, so its name has to follow from the triangles
  // and the scale, not from the mesh object.
  EXPECT_TRUE(std::filesystem::exists(first.cacheFile(*road(400), scale)));

  TriangleTrees later;  // another run: nothing kept in memory
  later.setCacheDir(dir.path());
  auto read = later.shapeFor(road(400), scale);
  EXPECT_EQ(later.built(), 0u);
  EXPECT_EQ(later.read(), 1u);
  EXPECT_EQ(image(treeOf(*read)), image(treeOf(*built)));
  for (float z : {0.5f, 123.25f, 399.5f})
    EXPECT_FLOAT_EQ(heightUnder(*read, 1.0f, z), heightUnder(*built, 1.0f, z)) << "z " << z;
  // Equal answers could both be misses, so one is held against the road's own formula: 0.3 *
  // sin(12.325) is about -0.072. The tolerance leaves room for the flat triangles between the
  // vertices at z 123 and 124.
  EXPECT_NEAR(heightUnder(*read, 1.0f, 123.25f), 0.3f * std::sin(12.325f), 0.02f);
}

TEST(TreeCache, OtherTrianglesOrAnotherScaleAreOtherFiles) {
  TriangleTrees trees;
  trees.setCacheDir("/cache");
  const auto a = trees.cacheFile(*road(400), glm::vec3(1.0f));
  EXPECT_NE(a, trees.cacheFile(*road(401), glm::vec3(1.0f)));
  EXPECT_NE(a, trees.cacheFile(*road(400), glm::vec3(1.0f, 2.0f, 1.0f)));
  // An equal copy must give the same name, or a later run would never find the file.
  EXPECT_EQ(a, trees.cacheFile(*road(400), glm::vec3(1.0f)));
  EXPECT_EQ(a.parent_path(), std::filesystem::path("/cache"));
}

TEST(TreeCache, WithoutAFolderNothingIsWritten) {
  testing_support::TempDir dir;
  TriangleTrees trees;
  auto shape = trees.shapeFor(road(50), glm::vec3(1.0f));
  EXPECT_EQ(trees.built(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A cache file damaged one way or another: the tree is built again (and written afresh, so
// the run after reads it), and the road still holds.
struct DamageCase {
  const char* name;
  // Edits the file's whole contents in place, and may change their length.
  void (*damage)(std::string& bytes);
};

class DamagedFile : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsBuiltAgainNotRead) {
  testing_support::TempDir dir;
  const glm::vec3 scale(1.0f);
  std::filesystem::path file;
  {
    TriangleTrees first;
    first.setCacheDir(dir.path());
    // The shape is dropped at once; the call is made for the file it leaves behind.
    first.shapeFor(road(300), scale);
    file = first.cacheFile(*road(300), scale);
  }
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The cases rely on this size: cutting to 48 bytes must shorten the file, and the middle byte
  // must lie beyond those 48.
  ASSERT_GT(bytes.size(), 100u);
  GetParam().damage(bytes);
  {
    // Truncating keeps the old tail from surviving a shorter version, and the block closes the
    // stream so the bytes are on file before the next read.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // A new object has no tree in memory, so it must turn to the damaged file.
  TriangleTrees next;
  next.setCacheDir(dir.path());
  auto shape = next.shapeFor(road(300), scale);
  EXPECT_EQ(next.read(), 0u);
  EXPECT_EQ(next.built(), 1u);
  EXPECT_NEAR(heightUnder(*shape, -2.0f, 150.5f), 0.3f * std::sin(15.05f), 0.02f);

  // A third object shows that the rebuilt tree replaced the damaged file.
  TriangleTrees after;
  after.setCacheDir(dir.path());
  after.shapeFor(road(300), scale);
  EXPECT_EQ(after.read(), 1u);
}

// The byte flips use XOR because it changes the byte whatever it held.
INSTANTIATE_TEST_SUITE_P(
    TreeCache, DamagedFile,
    testing::Values(DamageCase{"Empty", [](std::string& b) { b.clear(); }},
                    DamageCase{"CutShort", [](std::string& b) { b.resize(b.size() - 16); }},
                    DamageCase{"HeadOnly", [](std::string& b) { b.resize(48); }},
                    DamageCase{"LongerThanItSays", [](std::string& b) { b += "more"; }},
                    DamageCase{"AByteOfTheTreeChanged",
                               [](std::string& b) { b[b.size() / 2] ^= 0x40; }},
                    DamageCase{"AnotherMagic", [](std::string& b) { b[0] = 'X'; }},
                    DamageCase{"AnotherKey", [](std::string& b) { b[8] ^= 1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A tree whose payload passed its checksum is still walked only when its nodes make sense.
struct NodeCase {
  const char* name;
  // Changes nodes of the live tree in place; the last argument is the node count.
  void (*spoil)(btQuantizedBvhNode& leaf, btQuantizedBvhNode& inner, int nodes);
  bool sound;
};

class TreeNodes : public testing::TestWithParam<NodeCase> {};

TEST_P(TreeNodes, AreCheckedBeforeUse) {
  TriangleTrees trees;
  // 64 squares make 128 triangles, numbered 0 to 127.
  const auto mesh = road(64);
  auto shape = trees.shapeFor(mesh, glm::vec3(1.0f));
  btOptimizedBvh& tree = treeOf(*shape);
  auto& nodes = tree.getQuantizedNodeArray();
  // Takes the first node of each kind; -1 means none was found, and the asserts stop the test
  // before it could be used as an index.
  int leaf = -1, inner = -1;
  for (int i = 0; i < nodes.size(); ++i) {
    if (nodes[i].isLeafNode() && leaf < 0) leaf = i;
    if (!nodes[i].isLeafNode() && inner < 0) inner = i;
  }
  ASSERT_GE(leaf, 0);
  ASSERT_GE(inner, 0);
  // The array is a reference into the shape's tree, so sound sees the change. No ray is cast
  // through the tree afterwards.
  GetParam().spoil(nodes[leaf], nodes[inner], nodes.size());
  EXPECT_EQ(TriangleTrees::sound(tree, mesh->triangleCount()), GetParam().sound);
}

// A leaf packs (part << 21) | triangle; an inner node holds minus its escape index.
INSTANTIATE_TEST_SUITE_P(
    TreeCache, TreeNodes,
    testing::Values(NodeCase{"AsBuilt", [](btQuantizedBvhNode&, btQuantizedBvhNode&, int) {}, true},
                    NodeCase{"ALeafPastTheLastTriangle",
                             [](btQuantizedBvhNode& l, btQuantizedBvhNode&, int) {
                               // One past the last triangle, 127, with the part bits left at zero.
                               l.m_escapeIndexOrTriangleIndex = 128;
                             },
                             false},
                    NodeCase{"ALeafOfAnotherPart",
                             [](btQuantizedBvhNode& l, btQuantizedBvhNode&, int) {
                               // Triangle 3 exists, so the part number 1 is all that is wrong.
                               l.m_escapeIndexOrTriangleIndex = (1 << 21) | 3;
                             },
                             false},
                    NodeCase{"AnEscapePastTheEnd",
                             [](btQuantizedBvhNode&, btQuantizedBvhNode& n, int count) {
                               // Still negative, so the node still counts as an inner one. From
                               // the root at index 0, an escape of count ends the walk exactly;
                               // count + 1 goes one node beyond.
                               n.m_escapeIndexOrTriangleIndex = -(count + 1);
                             },
                             false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
