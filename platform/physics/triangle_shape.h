// SPDX-License-Identifier: MIT
// The collision shapes of code-made triangle meshes (a level's road), private to the physics
// service.
//
// A road's tree over its tens of thousands of triangles takes Bullet some twenty milliseconds
// to build. A tree depends only on the triangles and the scale, so the trees of the last few
// meshes are kept: a level started again (the next try after a fall, a restart) gets its road's
// tree without building it, and the car meets exactly the tree a fresh build would make.
//
// With a cache folder, a built tree is also written there, in a file named by a hash of its
// triangles and scale, so the first start of a level in a later run reads the tree instead of
// building it. A file that is short, altered or from another build of the physics library is
// not used (and is written again from a fresh build).
//
// Trees can also be made ahead, on a worker thread, from meshes the caller makes there (the
// level files' roads, read while the menu shows): the first start of a level then finds its
// tree made, even in the first run ever (in the cache folder, or kept in memory without one).
#pragma once

#include <cstddef>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/physics/tree_worker.h"
#include "platform/render/triangle_mesh.h"

class btCollisionShape;
class btOptimizedBvh;

namespace platform {

class TriangleTrees {
 public:
  // A static shape of the mesh's triangles scaled by `scale`; it keeps the mesh and its tree
  // alive as long as itself. An empty mesh gives an empty shape.
  std::unique_ptr<btCollisionShape> shapeFor(const std::shared_ptr<const TriangleMesh>& mesh,
                                             const glm::vec3& scale);
  // Trees built by shapeFor so far (a reused one, or one made ahead, is not counted).
  std::size_t built() const { return built_; }
  // Trees shapeFor read from the cache folder so far.
  std::size_t read() const { return read_; }
  // Makes, off this thread, the trees of the meshes `meshes` makes (it runs on the worker) at
  // that scale, read from the cache folder or built and written there (kept in memory where
  // they cannot be), for shapeFor to find. A shape wanted before its tree is made is built as
  // if nothing had been asked.
  void prepare(TreeWorker::MakeMeshes meshes, const glm::vec3& scale);
  // Blocks until every prepared job is done.
  void waitPrepared() { worker_.wait(); }
  // Trees made ahead so far, and those shapeFor took from memory.
  std::size_t madeAhead() const { return worker_.made(); }
  std::size_t takenAhead() const { return worker_.taken(); }
  // Where trees are kept between runs; empty (the default) keeps none.
  void setCacheDir(std::filesystem::path dir) { cacheDir_ = std::move(dir); }
  // The file a mesh's tree at that scale is kept in (under the cache folder).
  std::filesystem::path cacheFile(const TriangleMesh& mesh, const glm::vec3& scale) const;
  // Whether every node of a tree read back points inside it and every leaf at one of
  // `triangles` triangles: what the collision queries walk, checked before they walk it.
  static bool sound(btOptimizedBvh& tree, std::size_t triangles);

 private:
  struct Kept {
    std::shared_ptr<const TriangleMesh> mesh;
    glm::vec3 scale{1.0f};
    std::shared_ptr<btOptimizedBvh> tree;
  };
  static constexpr std::size_t kKept = 2;  // the level being played and the one before
  std::vector<Kept> kept_;                 // newest last
  std::size_t built_ = 0;
  std::size_t read_ = 0;
  std::filesystem::path cacheDir_;
  TreeWorker worker_;  // last: its thread ends before anything above goes
};

}  // namespace platform
