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

#include <filesystem>
#include <memory>

#include "platform/engine/world.h"

namespace platform {

struct PhysicsServiceImpl;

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

  // Counts for tests and the benchmark.
  int bodyCount() const;
  int zoneCount() const;
  std::uint64_t stepCount() const;

  // Internals for the vehicle kit (the Bullet side lives in a private header).
  PhysicsServiceImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsServiceImpl> impl_;
};

}  // namespace platform
