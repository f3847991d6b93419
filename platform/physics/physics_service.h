// SPDX-License-Identifier: MIT
// The physics service: a rigid-body world that steps at the world's fixed step.
//
// Plugged into the World as a system. Each fixed step it (1) builds or drops the bodies of
// objects whose colliders or rigid body were enabled or disabled, (2) teleports bodies whose
// transform was written since the last step and moves kinematic bodies to their transforms,
// (3) steps the simulation, (4) writes dynamic bodies back to their transforms, and (5) tells
// the behaviours of both objects about zones entered and solid contacts begun. Events are
// queued by object id, so one for an object destroyed or deactivated earlier in the same
// delivery is dropped. The engine never steps at time scale 0, so neither does physics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/world.h"
#include "platform/render/triangle_mesh.h"

namespace platform {

struct PhysicsServiceImpl;
class Rigidbody;
class SceneObject;

// Where a ray met something first.
struct RayHit {
  float fraction = 1.0f;  // of the way from the ray's start to its end
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit length, facing the ray's start
  SceneObject* object = nullptr;       // valid for the call only
};

class PhysicsService : public WorldSystem {
 public:
  PhysicsService();
  ~PhysicsService() override;
  PhysicsService(const PhysicsService&) = delete;
  PhysicsService& operator=(const PhysicsService&) = delete;

  void fixedStep(World& world, double dt) override;
  void objectDestroyed(World& world, SceneObject& object) override;
  // Builds the new scene's bodies (a track's triangle tree takes milliseconds) with the load.
  void sceneLoaded(World& world) override;

  // The object's colliders or rigid body changed; it is rebuilt before the next step.
  void markDirty(SceneObject& object);
  // Builds what markDirty queued, now (bodies are wanted before the first step).
  void flush();
  // Where the roads' collision trees are kept between runs (see triangle_shape.h); empty: not.
  void setTreeCache(const std::filesystem::path& dir);
  // Makes the trees of the meshes `meshes` gives to its argument, one by one, on a worker
  // thread (`meshes` runs there too, so it may read files but must share nothing with the
  // game; it stops when its argument returns false), so that a scene whose road is among them
  // loads without building its tree. Set the cache folder first.
  using EachMesh = std::function<bool(std::shared_ptr<const TriangleMesh>)>;
  void prepareTrees(std::function<void(const EachMesh&)> meshes);
  // Blocks until the trees asked for are made (a benchmark's or a test's stand-in for the
  // time a player spends in the menu).
  void waitForTrees();

  // The first body (or zone) on the straight line from `from` to `to` among the collision groups
  // in `mask` (collision_groups.h), met as a moving body would meet it; the body of `ignore`
  // (a car looking past itself) is passed through. Nothing when the line is clear. Reads the
  // world as the last step left it and changes nothing in it.
  std::optional<RayHit> rayCast(const glm::vec3& from, const glm::vec3& to, int mask,
                                const Rigidbody* ignore = nullptr) const;

  // Counts for tests and the benchmark.
  int bodyCount() const;
  int zoneCount() const;
  std::uint64_t stepCount() const;
  // Roads' trees so far: built in a load, read from the cache folder in one, made ahead by the
  // worker, and made ahead then taken by a load.
  struct TreeCounts {
    std::size_t built = 0, read = 0, madeAhead = 0, takenAhead = 0;
  };
  TreeCounts treeCounts() const;

  // Internals for the rest of platform/physics and the benchmarks (the Bullet side lives in a
  // private header).
  PhysicsServiceImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsServiceImpl> impl_;
};

}  // namespace platform
