// SPDX-License-Identifier: MIT
// Frames of the level with the longest track, its car driven by the autopilot, against bare
// Bullet stepping the same bodies (copies of the level world's shapes, triangle meshes
// included) with the same raycast car steered along the same centreline by the same driver,
// as many physics steps as the frames took. BM_AutopilotLevelRatio interleaves them and
// reports ours / bare.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "level/autopilot.h"
#include "level/level_seletion.h"
#include "platform/host/game_host.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "platform/track/path_follower.h"
#include "platform/track/track.h"
#include "platform/vehiclekit/car_controller.h"
#include "state/selection.h"

namespace {

constexpr int kLevelScene = 2;
constexpr float kDt = 0.02f;
constexpr float kTurn = 1.0f;  // degrees per step for each kinematic body on the bare side
constexpr float kNitroTop = 240.0f, kNitroTorque = 6000.0f;
constexpr int kIntroFrames = 720;  // 12 s at 60 fps: the longest intro has handed over

platform::HostOptions options() {
  platform::HostOptions o;
  o.assetsDir = platform::defaultAssetsDir(nullptr);
  return o;
}

// The level whose track is the longest, looked up in a loaded level scene.
int longestLevel() {
  platform::GameHost host(options());
  host.openSave();
  MainMenuSelection::levelNo = 1;
  MainMenuSelection::carNumber = 1;
  std::string why;
  if (!host.start(kLevelScene, why)) return 1;
  int best = 1;
  double longest = -1.0;
  host.world().forEachComponent([&](platform::Component& c) {
    auto* s = dynamic_cast<LevelSeletion*>(&c);
    if (!s) return;
    for (std::size_t i = 0; i < s->levels.size(); ++i) {
      const platform::SceneObject* root = s->levels[i].get();
      const auto* t = root ? root->getComponentInChildren<platform::Track>() : nullptr;
      if (t && t->path().length() > longest) longest = t->path().length(), best = int(i) + 1;
    }
  });
  return best;
}

// ---------------------------------------------------------------- ours

struct Ours {
  platform::GameHost host{options()};
  int level = 1;
  platform::Handle<Autopilot> pilot;

  explicit Ours(int lvl) : level(lvl) {
    host.openSave();
    restart();
  }
  // The level from its start as a player gets it, at the game's frame rate; the intro's
  // frames, before the car may drive, are not timed.
  void restart() {
    MainMenuSelection::levelNo = level;
    MainMenuSelection::carNumber = 1;
    std::string why;
    host.start(kLevelScene, why);
    host.step();
    pilot = Autopilot::attachToPlayer(host.world());
    for (int i = 0; i < kIntroFrames; ++i) host.step();
  }
  // Short of the finish (whose panels would stop the driving), still in the scene the bare
  // world was copied from (a lost life can reload it), and playing (a failed level stands).
  bool driving() {
    const Autopilot* p = pilot.get();
    return p && p->distance() < p->trackLength() - 40.0 && host.world().loadCount() == loads &&
           host.world().time().timeScale == 1.0 && p->stalledFor() < 5.0;
  }
  std::uint64_t steps() { return host.world().time().fixedSteps; }
  void step() { host.step(); }
  std::uint64_t loads = 0;
  void mark() { loads = host.world().loadCount(); }
  const platform::TrackPath& path() const { return pilot.get()->path(); }
  platform::CarController& car() const {
    return *pilot.get()->object().getComponent<platform::CarController>();
  }
};

// ---------------------------------------------------------------- bare Bullet

// Copies of the level's shapes, so the bare world stands on its own whatever the level does to
// its bodies afterwards (a body is rebuilt when it turns kinematic, a reload drops them all).
struct ShapeCopies {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes;

  struct Collect : btTriangleCallback {
    btTriangleMesh* mesh = nullptr;
    void processTriangle(btVector3* t, int, int) override { mesh->addTriangle(t[0], t[1], t[2]); }
  };

  btCollisionShape* copy(const btCollisionShape* s) {
    std::unique_ptr<btCollisionShape> c;
    switch (s->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        c = std::make_unique<btBoxShape>(
            static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin());
        break;
      case SPHERE_SHAPE_PROXYTYPE:
        c = std::make_unique<btSphereShape>(static_cast<const btSphereShape*>(s)->getRadius());
        break;
      case CYLINDER_SHAPE_PROXYTYPE:
        c = std::make_unique<btCylinderShape>(
            static_cast<const btCylinderShape*>(s)->getHalfExtentsWithMargin());
        break;
      case CONVEX_HULL_SHAPE_PROXYTYPE: {
        const auto* h = static_cast<const btConvexHullShape*>(s);
        auto hull = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < h->getNumPoints(); ++i)
          hull->addPoint(h->getUnscaledPoints()[i], false);
        hull->recalcLocalAabb();
        hull->setLocalScaling(h->getLocalScaling());
        c = std::move(hull);
        break;
      }
      case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
        meshes.push_back(std::make_unique<btTriangleMesh>());
        Collect collect;
        collect.mesh = meshes.back().get();
        const btVector3 big(1e9f, 1e9f, 1e9f);
        static_cast<const btConcaveShape*>(s)->processAllTriangles(&collect, -big, big);
        c = std::make_unique<btBvhTriangleMeshShape>(meshes.back().get(), true);
        break;
      }
      case COMPOUND_SHAPE_PROXYTYPE: {
        const auto* from = static_cast<const btCompoundShape*>(s);
        auto compound = std::make_unique<btCompoundShape>(false, from->getNumChildShapes());
        for (int i = 0; i < from->getNumChildShapes(); ++i)
          compound->addChildShape(from->getChildTransform(i), copy(from->getChildShape(i)));
        c = std::move(compound);
        break;
      }
      default:
        c = std::make_unique<btEmptyShape>();
        break;
    }
    if (s->getShapeType() != BOX_SHAPE_PROXYTYPE) c->setMargin(s->getMargin());
    shapes.push_back(std::move(c));
    return shapes.back().get();
  }
};

struct Bare : platform::BulletWorld {
  ShapeCopies copies;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btGhostObject>> zones;
  std::vector<btRigidBody*> kinematic;
  std::vector<btTransform> kinematicStart;
  float angle = 0.0f;
  btRigidBody* chassis = nullptr;
  btTransform chassisStart;
  std::unique_ptr<btDefaultVehicleRaycaster> rays;
  std::unique_ptr<btRaycastVehicle> vehicle;
  platform::TrackPath path;
  platform::PathFollower follower;
  float torque = 2000.0f, radius = 0.36f, brakeTorque = 1100.0f, top = 100.0f;
  float lock = 32.0f, highLock = 8.0f, wheelBase = 2.65f;

  // The same bodies as the level's world, sharing their shapes.
  explicit Bare(Ours& ours) {
    using namespace platform;
    world.setGravity({0, -9.81f, 0});
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    world.setForceUpdateAllAabbs(false);
    CarController& car = ours.car();
    PhysicsServiceImpl& impl = ours.host.physics().impl();
    for (const auto& b : impl.bodies) {
      if (b->body) {
        btRigidBody& from = *b->body;
        const float mass = from.getInvMass() > 0.0f ? 1.0f / from.getInvMass() : 0.0f;
        motions.push_back(std::make_unique<btDefaultMotionState>(from.getWorldTransform()));
        btRigidBody::btRigidBodyConstructionInfo info(mass, motions.back().get(),
                                                      copies.copy(from.getCollisionShape()),
                                                      from.getLocalInertia());
        info.m_friction = from.getFriction();
        info.m_restitution = from.getRestitution();
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* copy = bodies.back().get();
        copy->setCollisionFlags(from.getCollisionFlags());
        copy->setDamping(from.getLinearDamping(), from.getAngularDamping());
        copy->setCcdMotionThreshold(from.getCcdMotionThreshold());
        copy->setCcdSweptSphereRadius(from.getCcdSweptSphereRadius());
        const btBroadphaseProxy* proxy = from.getBroadphaseHandle();
        world.addRigidBody(copy, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
        if (b->kind == PhysicsBody::Kind::Kinematic) {
          copy->setActivationState(DISABLE_DEACTIVATION);
          kinematic.push_back(copy);
          kinematicStart.push_back(copy->getWorldTransform());
        }
        if (b->rigidbody == car.rigidbody()) chassis = copy;
      }
      if (b->zone) {
        zones.push_back(std::make_unique<btGhostObject>());
        btGhostObject& g = *zones.back();
        g.setCollisionShape(copies.copy(b->zone->getCollisionShape()));
        g.setWorldTransform(b->zone->getWorldTransform());
        g.setCollisionFlags(b->zone->getCollisionFlags());
        world.addCollisionObject(&g, collision_group::Zone, collision_group::ZoneMask);
        g.forceActivationState(ISLAND_SLEEPING);
        world.updateSingleAabb(&g);
      }
    }
    chassis->setActivationState(DISABLE_DEACTIVATION);
    chassisStart = chassis->getWorldTransform();
    torque = car.engineTorque;
    radius = car.wheelRadius;
    brakeTorque = car.brakeTorque;
    top = car.topSpeed;
    lock = car.maxSteerAngle;
    highLock = car.highSpeedSteerAngle;
    wheelBase = car.frontAxle - car.rearAxle;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = car.suspensionStiffness;
    tuning.m_suspensionDamping = car.suspensionRelaxation;
    tuning.m_suspensionCompression = car.suspensionCompression;
    tuning.m_frictionSlip = car.frictionSlip;
    tuning.m_maxSuspensionTravelCm = car.suspensionRestLength * 100.0f * 0.8f;
    tuning.m_maxSuspensionForce = 1e6f;
    rays = std::make_unique<btDefaultVehicleRaycaster>(&world);
    vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, rays.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    const glm::vec3 com = car.rigidbody()->centerOfMass;
    const float corners[4][2] = {{-car.halfTrack, car.frontAxle},
                                 {car.halfTrack, car.frontAxle},
                                 {-car.halfTrack, car.rearAxle},
                                 {car.halfTrack, car.rearAxle}};
    for (int i = 0; i < 4; ++i) {
      const btVector3 at(corners[i][0] - com.x, car.wheelHeight - com.y, corners[i][1] - com.z);
      vehicle->addWheel(at, {0, -1, 0}, {-1, 0, 0}, car.suspensionRestLength, radius, tuning, i < 2)
          .m_rollInfluence = car.rollInfluence;
    }
    world.addAction(vehicle.get());
    path = ours.path();
  }
  ~Bare() {
    world.removeAction(vehicle.get());
    for (auto& z : zones) world.removeCollisionObject(z.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
  }

  // Short of the end and on the road (a car that fell off starts again).
  bool driving() const {
    const glm::vec3 at = platform::toGlm(chassis->getWorldTransform().getOrigin());
    const platform::TrackSample s = path.at(follower.distance());
    return follower.distance() < path.length() - 40.0 && glm::length(at - s.position) < 15.0f;
  }
  void restart() {
    chassis->setWorldTransform(chassisStart);
    chassis->getMotionState()->setWorldTransform(chassisStart);
    chassis->setLinearVelocity({0, 0, 0});
    chassis->setAngularVelocity({0, 0, 0});
    vehicle->resetSuspension();
    follower.reset();
  }

  void step() {
    using platform::toGlm;
    angle += kTurn;
    for (std::size_t i = 0; i < kinematic.size(); ++i) {
      btTransform t = kinematicStart[i];
      t.setRotation(t.getRotation() * btQuaternion(btVector3(0, 1, 0), angle * 0.0174533f));
      kinematic[i]->getMotionState()->setWorldTransform(t);
    }
    // The same driver on the same line, turned into the kit's engine, brake and steering rules.
    const btTransform& pose = chassis->getWorldTransform();
    const btMatrix3x3& m = pose.getBasis();
    platform::DriverView v;
    v.position = toGlm(pose.getOrigin());
    v.right = toGlm(m.getColumn(0));
    v.up = toGlm(m.getColumn(1));
    v.forward = toGlm(m.getColumn(2));
    const float speed = chassis->getLinearVelocity().length() * 3.6f;
    v.speed = glm::dot(toGlm(chassis->getLinearVelocity()), v.forward) * 3.6f;
    const float share = std::clamp(speed / top, 0.0f, 1.0f);
    v.steerLock = lock + (highLock - lock) * share;
    v.wheelBase = wheelBase;
    v.grounded = vehicle->getWheelInfo(0).m_raycastInfo.m_isInContact ||
                 vehicle->getWheelInfo(2).m_raycastInfo.m_isInContact;
    const platform::DriveCommand c = follower.drive(path, v);
    // The nitro button's boost, as the level's car gets it.
    const float limit = c.nitro ? kNitroTop : top, pull = c.nitro ? kNitroTorque : torque;
    const float force = c.brake > 0.0f ? 0.0f
                                       : c.throttle * pull / radius *
                                             std::clamp((limit - speed) / 4.0f, 0.0f, 1.0f);
    const float brake = c.brake * brakeTorque / radius * kDt;
    for (int i = 0; i < 4; ++i) {
      vehicle->applyEngineForce(force / 4.0f, i);
      vehicle->setBrake(brake, i);
    }
    const float steer = glm::radians(c.steer * v.steerLock);
    vehicle->setSteeringValue(steer, 0);
    vehicle->setSteeringValue(steer, 1);
    world.stepSimulation(kDt, 0, kDt);
  }
};

// Ours / bare per physics step, in interleaved blocks (ours: 50 frames of the game's 60, some
// with one fixed step and some with two; bare: as many steps), both on the same machine state.
// A side whose car is over the line, off it or stuck starts again from the start, untimed.
void BM_AutopilotLevelRatio(benchmark::State& state) {
  Ours ours(longestLevel());
  ours.mark();
  if (!ours.pilot.get()) {
    state.SkipWithError("no car to drive");
    return;
  }
  auto bare = std::make_unique<Bare>(ours);
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, bareTime{};
  std::uint64_t oursSteps = 0, bareSteps = 0;
  std::int64_t restarts = 0, bareRestarts = 0;
  for (auto _ : state) {
    if (!ours.driving()) {
      ours.restart();
      ours.mark();
      ++restarts;
    }
    if (!bare->driving()) bare->restart(), ++bareRestarts;
    const std::uint64_t before = ours.steps();
    const auto t0 = Clock::now();
    for (int i = 0; i < 50; ++i) ours.step();
    const auto t1 = Clock::now();
    const std::uint64_t n = ours.steps() - before;
    for (std::uint64_t i = 0; i < n; ++i) bare->step();
    const auto t2 = Clock::now();
    oursTime += t1 - t0;
    bareTime += t2 - t1;
    oursSteps += n;
    bareSteps += n;
  }
  state.counters["level"] = ours.level;
  state.counters["track_m"] = ours.path().length();
  state.counters["bodies"] = static_cast<double>(bare->bodies.size() + bare->zones.size());
  state.counters["restarts"] = static_cast<double>(restarts);
  state.counters["bare_restarts"] = static_cast<double>(bareRestarts);
  state.counters["us_per_step"] =
      std::chrono::duration<double, std::micro>(oursTime).count() / std::max<double>(1, oursSteps);
  state.counters["ratio"] = std::chrono::duration<double>(oursTime).count() /
                            std::chrono::duration<double>(bareTime).count();
}
BENCHMARK(BM_AutopilotLevelRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
