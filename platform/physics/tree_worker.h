// SPDX-License-Identifier: MIT
// Roads' collision trees built ahead, on a thread of their own, while the player is still in
// the menu: the first start of a level then takes its tree instead of building it in the load.
//
// Private to the physics service. The game's thread and the worker share only what sits under
// the mutex: the queue of jobs and the list of trees made. A mesh is handed over as a
// shared_ptr to a const mesh and never written after; a tree is handed over whole, once built,
// and the worker keeps no pointer into it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/render/triangle_mesh.h"

class btOptimizedBvh;

namespace platform {

// The same positions and indices (what a tree is built from).
bool sameTriangles(const TriangleMesh& a, const TriangleMesh& b);

class TreeWorker {
 public:
  using MeshPtr = std::shared_ptr<const TriangleMesh>;
  using TreePtr = std::shared_ptr<btOptimizedBvh>;
  // What the worker runs for each mesh (on its own thread): the tree of those triangles at
  // that scale, read from the cache folder or built. It must touch nothing the game's thread
  // writes.
  using MakeTree = std::function<TreePtr(const MeshPtr& mesh, const glm::vec3& scale)>;
  // A job: the meshes to build trees for, made on the worker too (reading level files).
  using MakeMeshes = std::function<std::vector<MeshPtr>()>;

  TreeWorker() = default;
  ~TreeWorker();  // drops the jobs not begun; a tree being built is finished first
  TreeWorker(const TreeWorker&) = delete;
  TreeWorker& operator=(const TreeWorker&) = delete;

  // Queues a job. Where there are no threads (the browser build) nothing is built ahead.
  void prepare(MakeMeshes meshes, const glm::vec3& scale, MakeTree tree);
  // The tree made ahead for these triangles at this scale, handed over (it is no longer held
  // here); nullptr when there is none yet. Never waits for the worker: a tree still being built
  // is left to it and the caller builds its own, as it would have without the worker.
  TreePtr take(const TriangleMesh& mesh, const glm::vec3& scale);
  // Blocks until every queued job is done (tests, and a benchmark's stand-in for the menu).
  void wait();
  // Trees made ahead so far, and those handed over.
  std::size_t made() const;
  std::size_t taken() const;

 private:
  struct Job {
    MakeMeshes meshes;
    glm::vec3 scale;
    MakeTree tree;
  };
  struct Made {
    MeshPtr mesh;
    glm::vec3 scale;
    TreePtr tree;
  };
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // a job queued, or the end
  std::condition_variable idle_;  // the queue ran dry
  std::deque<Job> jobs_;
  bool busy_ = false;  // a job taken off the queue and not yet done
  bool stop_ = false;
  std::vector<Made> made_;
  std::size_t madeCount_ = 0;
  std::size_t takenCount_ = 0;
  std::thread thread_;  // started by the first job
};

}  // namespace platform
