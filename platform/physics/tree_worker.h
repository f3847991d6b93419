// SPDX-License-Identifier: MIT
// Roads' collision trees built ahead, on a thread of their own, while the player is still in
// the menu: the first start of a level then takes its tree instead of building it in the load.
//
// A tree the worker could write to the cache folder is left there (the load reads it back in
// about the time a hand-over takes, and the memory stays free); only without a folder is it
// kept for the load to take.
//
// Private to the physics service. The game's thread and the worker share only what sits under
// the mutex: the queue of jobs and the list of trees kept. The meshes are made on the worker,
// one at a time, and stay there; a tree is handed over whole, once built, and the worker keeps
// no pointer into it. A kept tree is known by the 64-bit hash of its triangles and scale that
// names its cache file, so no mesh is kept for the comparison.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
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

class TreeWorker {
 public:
  using MeshPtr = std::shared_ptr<const TriangleMesh>;
  using TreePtr = std::shared_ptr<btOptimizedBvh>;
  // A tree to keep (nullptr: it is in the cache folder), and the hash of the triangles and
  // scale it was made for.
  struct Ready {
    std::uint64_t key = 0;
    TreePtr tree;
  };
  // What the worker runs for each mesh (on its own thread): the tree of those triangles at
  // that scale, read from the cache folder or built. It must touch nothing the game's thread
  // writes.
  using MakeTree = std::function<Ready(const MeshPtr& mesh, const glm::vec3& scale)>;
  // Takes each mesh a job makes; false when the job is to stop making them.
  using EachMesh = std::function<bool(MeshPtr mesh)>;
  // A job: makes the meshes to build trees for, on the worker too (reading level files), and
  // gives each to `each` as soon as it is made.
  using MakeMeshes = std::function<void(const EachMesh& each)>;

  TreeWorker() = default;
  ~TreeWorker();  // drops the jobs not begun; a tree being built is finished first
  TreeWorker(const TreeWorker&) = delete;
  TreeWorker& operator=(const TreeWorker&) = delete;

  // Queues a job. Where there are no threads (the browser build) nothing is built ahead.
  void prepare(MakeMeshes meshes, const glm::vec3& scale, MakeTree tree);
  // The tree kept for the triangles and scale of that hash, handed over (it is no longer held
  // here); nullptr when there is none. Never waits for the worker: a tree still being
  // built is left to it and the caller builds its own, as it would have without the worker.
  TreePtr take(std::uint64_t key);
  // Trees kept and not yet taken.
  std::size_t waiting() const;
  // Blocks until every queued job is done (tests, and a benchmark's stand-in for the menu).
  void wait();
  // Trees made ahead so far (kept or left in the cache folder), and those handed over.
  std::size_t made() const;
  std::size_t taken() const;

 private:
  struct Job {
    MakeMeshes meshes;
    glm::vec3 scale;
    MakeTree tree;
  };
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // a job queued, or the end
  std::condition_variable idle_;  // the queue ran dry
  std::deque<Job> jobs_;
  bool busy_ = false;  // a job taken off the queue and not yet done
  bool stop_ = false;
  std::vector<Ready> made_;
  std::size_t madeCount_ = 0;
  std::size_t takenCount_ = 0;
  std::thread thread_;  // started by the first job
};

}  // namespace platform
