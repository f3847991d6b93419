// SPDX-License-Identifier: MIT
// What the tree tests share: a road-like strip of triangles, and a tree's bytes to compare.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/bullet_bridge.h"
#include "platform/render/triangle_mesh.h"

namespace tree_tests {

// A wavy strip along +Z from `z0`, two triangles per metre, so the tree has some depth to it.
inline std::shared_ptr<platform::TriangleMesh> road(int squares, float z0 = 0.0f) {
  auto m = std::make_shared<platform::TriangleMesh>();
  for (int i = 0; i <= squares; ++i) {
    const float z = z0 + static_cast<float>(i), y = 0.3f * std::sin(z * 0.1f);
    m->positions.push_back({-4.0f, y, z});
    m->positions.push_back({4.0f, y, z});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(squares); ++i) {
    const std::uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
  }
  return m;
}

inline btOptimizedBvh& treeOf(btCollisionShape& shape) {
  return *static_cast<btBvhTriangleMeshShape&>(shape).getOptimizedBvh();
}

// Bullet's own image of a tree: equal images, equal trees for every query.
inline std::vector<unsigned char> image(const btOptimizedBvh& tree) {
  const unsigned size = tree.calculateSerializeBufferSize();
  void* buffer = btAlignedAlloc(size, 16);
  std::memset(buffer, 0, size);
  EXPECT_TRUE(tree.btQuantizedBvh::serialize(buffer, size, false));
  std::vector<unsigned char> bytes(static_cast<unsigned char*>(buffer),
                                   static_cast<unsigned char*>(buffer) + size);
  btAlignedFree(buffer);
  return bytes;
}

}  // namespace tree_tests
