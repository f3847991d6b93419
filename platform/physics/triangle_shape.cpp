// SPDX-License-Identifier: MIT
// Building a triangle mesh's tree, or finding it among those kept.
#include "platform/physics/triangle_shape.h"

#include <algorithm>
#include <new>

#include "platform/physics/bullet_bridge.h"

namespace platform {

namespace {

// A triangle-mesh shape that keeps the mesh it points into, and the tree over it, alive as long
// as itself.
class TreeShape : public btBvhTriangleMeshShape {
 public:
  // The array comes scaled already: scaling a shape afterwards builds its tree again.
  TreeShape(std::shared_ptr<const TriangleMesh> mesh,
            std::unique_ptr<btTriangleIndexVertexArray> array)
      : btBvhTriangleMeshShape(array.get(), true, false),
        mesh_(std::move(mesh)),
        array_(std::move(array)) {}

  // A tree over this shape's triangles at its scale, the same one its own build would make.
  std::shared_ptr<btOptimizedBvh> buildTree() const {
    void* mem = btAlignedAlloc(sizeof(btOptimizedBvh), 16);
    std::shared_ptr<btOptimizedBvh> tree(new (mem) btOptimizedBvh(), [](btOptimizedBvh* t) {
      t->~btOptimizedBvh();
      btAlignedFree(t);
    });
    tree->build(m_meshInterface, usesQuantizedAabbCompression(), m_localAabbMin, m_localAabbMax);
    return tree;
  }

  void useTree(std::shared_ptr<btOptimizedBvh> tree) {
    tree_ = std::move(tree);
    setOptimizedBvh(tree_.get(), getLocalScaling());
  }

 private:
  std::shared_ptr<const TriangleMesh> mesh_;
  std::unique_ptr<btTriangleIndexVertexArray> array_;
  std::shared_ptr<btOptimizedBvh> tree_;  // also held by TriangleTrees while it is kept
};

bool sameTriangles(const TriangleMesh& a, const TriangleMesh& b) {
  return &a == &b || (a.indices == b.indices && a.positions == b.positions);
}

}  // namespace

std::unique_ptr<btCollisionShape> TriangleTrees::shapeFor(
    const std::shared_ptr<const TriangleMesh>& mesh, const glm::vec3& scale) {
  if (!mesh || mesh->empty()) return std::make_unique<btEmptyShape>();
  static_assert(sizeof(glm::vec3) == 3 * sizeof(float));
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(mesh->triangleCount());
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
  part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
  part.m_numVertices = static_cast<int>(mesh->positions.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->positions.data());
  part.m_vertexStride = sizeof(glm::vec3);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  auto array = std::make_unique<btTriangleIndexVertexArray>();
  array->addIndexedMesh(part, PHY_INTEGER);
  array->setScaling(toBt(scale));
  auto shape = std::make_unique<TreeShape>(mesh, std::move(array));

  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
    return k.scale == scale && sameTriangles(*k.mesh, *mesh);
  });
  Kept found;
  if (it != kept_.end()) {
    found = std::move(*it);
    kept_.erase(it);
  } else {
    found = {mesh, scale, shape->buildTree()};
    ++built_;
  }
  shape->useTree(found.tree);
  kept_.push_back(std::move(found));
  if (kept_.size() > kKept) kept_.erase(kept_.begin());
  return shape;
}

}  // namespace platform
