// SPDX-License-Identifier: MIT
// The worker thread that builds roads' collision trees ahead, and the hand-over of its trees.
#include "platform/physics/tree_worker.h"

#include <algorithm>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace platform {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kOwnThread = false;
#else
constexpr bool kOwnThread = true;
#endif
}  // namespace

TreeWorker::~TreeWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void TreeWorker::prepare(MakeMeshes meshes, const glm::vec3& scale, MakeTree tree) {
  if (!kOwnThread) return;
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back({std::move(meshes), scale, std::move(tree)});
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  wake_.notify_one();
}

TreeWorker::TreePtr TreeWorker::take(std::uint64_t key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(made_.begin(), made_.end(), [&](const Ready& m) { return m.key == key; });
  if (it == made_.end()) return nullptr;
  TreePtr tree = std::move(it->tree);
  made_.erase(it);
  ++takenCount_;
  return tree;
}

void TreeWorker::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

std::size_t TreeWorker::waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return made_.size();
}

std::size_t TreeWorker::made() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return madeCount_;
}

std::size_t TreeWorker::taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return takenCount_;
}

void TreeWorker::run() {
#if defined(__linux__)
  // The weakest claim on a core that still moves: the menu's frames and a software renderer's
  // threads go first. Not SCHED_IDLE: on a machine whose cores are all busy that never runs,
  // and the game waits for this thread at the end of the run and for its lock when a level
  // takes a tree, so a starved worker hung the game's exit. Frames drawn while it builds are
  // still somewhat slower on a machine with few cores (the caches are shared), so the game
  // starts it before the boot splash, which it outlasts by far.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    auto stopping = [this] {
      std::lock_guard<std::mutex> hold(mutex_);
      return stop_;
    };
    try {
      job.meshes([&](MeshPtr mesh) {
        if (stopping()) return false;
        if (!mesh || mesh->empty()) return true;
        Ready ready = job.tree(mesh, job.scale);
        std::lock_guard<std::mutex> hold(mutex_);
        ++madeCount_;
        if (ready.tree) made_.push_back(std::move(ready));
        return !stop_;
      });
    } catch (...) {
      // Out of memory or a file that could not be taken apart: the loads build what is missing.
    }
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
}

}  // namespace platform
