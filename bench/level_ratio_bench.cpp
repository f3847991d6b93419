// SPDX-License-Identifier: MIT
// A played frame of the level scene (the car driving on the level's track) against a bare Bullet
// world stepping the same bodies and shapes, in the same run.
//
// The bare world is a mirror of whatever the physics service holds: every rigid body, zone and
// raycast vehicle in its Bullet world is copied (shapes shared), so the comparison stays right
// however the level's track is built. Each frame the mirror takes the pose and velocity of every
// moving body and the vehicle's controls from the level, then steps as often as the level did;
// only the steps are timed on the bare side, only the frame (host step) on ours.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/game_host.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/wheel_rays.h"
#include "platform/vehiclekit/car_controller.h"
#include "state/selection.h"

namespace {

constexpr int kLevel = 13;               // no time limit
constexpr int kFramesPerDrive = 8 * 60;  // a drive from the start line, then the level reloads

// The world's list of actions (vehicles) is protected; a member pointer formed in a derived
// class reads it without a cast.
struct ActionList : btDiscreteDynamicsWorld {
  static btAlignedObjectArray<btActionInterface*>& of(btDiscreteDynamicsWorld& w) {
    constexpr auto member = &ActionList::m_actions;
    return w.*member;
  }
};

struct Mirror : platform::BulletWorld {
  struct Body {
    btRigidBody* source;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> copy;
  };
  struct Vehicle {
    btRaycastVehicle* source;
    platform::WheelRays rays;
    std::unique_ptr<btRaycastVehicle> copy;
  };
  std::vector<const btCollisionObject*> sources;  // what was mirrored, to notice a change
  std::vector<Body> bodies;
  std::vector<std::unique_ptr<btGhostObject>> zones;
  std::vector<std::unique_ptr<Vehicle>> vehicles;

  explicit Mirror(btDiscreteDynamicsWorld& from) {
    world.setGravity(from.getGravity());
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    world.setForceUpdateAllAabbs(false);
    const btCollisionObjectArray& all = from.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
      btCollisionObject* o = all[i];
      sources.push_back(o);
      const int group = o->getBroadphaseHandle()->m_collisionFilterGroup;
      const int mask = o->getBroadphaseHandle()->m_collisionFilterMask;
      if (btRigidBody* src = btRigidBody::upcast(o)) {
        copyBody(*src, group, mask);
      } else if (btGhostObject* g = btGhostObject::upcast(o)) {
        auto z = std::make_unique<btGhostObject>();
        z->setCollisionShape(g->getCollisionShape());
        z->setWorldTransform(g->getWorldTransform());
        z->setCollisionFlags(g->getCollisionFlags());
        world.addCollisionObject(z.get(), group, mask);
        z->forceActivationState(g->getActivationState());
        world.updateSingleAabb(z.get());
        zones.push_back(std::move(z));
      }
    }
    btAlignedObjectArray<btActionInterface*>& actions = ActionList::of(from);
    for (int i = 0; i < actions.size(); ++i)
      if (auto* v = dynamic_cast<btRaycastVehicle*>(actions[i])) copyVehicle(*v);
  }

  ~Mirror() {
    for (auto& v : vehicles) world.removeAction(v->copy.get());
    for (auto& z : zones) world.removeCollisionObject(z.get());
    for (auto& b : bodies) world.removeRigidBody(b.copy.get());
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
  }

  btRigidBody* copyOf(const btRigidBody* src) const {
    for (const Body& b : bodies)
      if (b.source == src) return b.copy.get();
    return nullptr;
  }

  void copyBody(btRigidBody& src, int group, int mask) {
    Body b{&src, std::make_unique<btDefaultMotionState>(src.getWorldTransform()), nullptr};
    const float inv = src.getInvMass();
    const btVector3 invI = src.getInvInertiaDiagLocal();
    auto back = [](btScalar x) { return x > 0 ? 1 / x : btScalar(0); };
    btRigidBody::btRigidBodyConstructionInfo info(back(inv), b.motion.get(),
                                                  src.getCollisionShape(),
                                                  {back(invI.x()), back(invI.y()), back(invI.z())});
    info.m_friction = src.getFriction();
    info.m_restitution = src.getRestitution();
    info.m_rollingFriction = src.getRollingFriction();
    info.m_linearDamping = src.getLinearDamping();
    info.m_angularDamping = src.getAngularDamping();
    b.copy = std::make_unique<btRigidBody>(info);
    btRigidBody& c = *b.copy;
    c.setCollisionFlags(src.getCollisionFlags());
    c.setCcdMotionThreshold(src.getCcdMotionThreshold());
    c.setCcdSweptSphereRadius(src.getCcdSweptSphereRadius());
    c.setLinearFactor(src.getLinearFactor());
    c.setAngularFactor(src.getAngularFactor());
    world.addRigidBody(&c, group, mask);
    c.setGravity(src.getGravity());
    c.forceActivationState(src.getActivationState());
    bodies.push_back(std::move(b));
  }

  void copyVehicle(btRaycastVehicle& src) {
    btRigidBody* chassis = copyOf(src.getRigidBody());
    if (!chassis || src.getNumWheels() == 0) return;
    auto v = std::make_unique<Vehicle>();
    v->source = &src;
    v->rays.world = &world;
    v->rays.self = chassis;
    const btWheelInfo& w0 = src.getWheelInfo(0);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = w0.m_suspensionStiffness;
    tuning.m_suspensionDamping = w0.m_wheelsDampingRelaxation;
    tuning.m_suspensionCompression = w0.m_wheelsDampingCompression;
    tuning.m_frictionSlip = w0.m_frictionSlip;
    tuning.m_maxSuspensionTravelCm = w0.m_maxSuspensionTravelCm;
    tuning.m_maxSuspensionForce = w0.m_maxSuspensionForce;
    v->copy = std::make_unique<btRaycastVehicle>(tuning, chassis, &v->rays);
    v->copy->setCoordinateSystem(src.getRightAxis(), src.getUpAxis(), src.getForwardAxis());
    for (int i = 0; i < src.getNumWheels(); ++i) {
      const btWheelInfo& w = src.getWheelInfo(i);
      btWheelInfo& c =
          v->copy->addWheel(w.m_chassisConnectionPointCS, w.m_wheelDirectionCS, w.m_wheelAxleCS,
                            w.m_suspensionRestLength1, w.m_wheelsRadius, tuning, w.m_bIsFrontWheel);
      c.m_rollInfluence = w.m_rollInfluence;
    }
    world.addAction(v->copy.get());
    vehicles.push_back(std::move(v));
  }

  bool matches(btDiscreteDynamicsWorld& from) const {
    const btCollisionObjectArray& all = from.getCollisionObjectArray();
    if (static_cast<std::size_t>(all.size()) != sources.size()) return false;
    for (int i = 0; i < all.size(); ++i)
      if (all[i] != sources[i]) return false;
    return true;
  }

  // Takes the level's state of everything that moves, so both step the same situation.
  void follow() {
    for (Body& b : bodies) {
      const btRigidBody& s = *b.source;
      if (s.isStaticObject() && !s.isKinematicObject()) continue;
      if (s.isKinematicObject()) {
        b.motion->setWorldTransform(s.getWorldTransform());
        continue;
      }
      b.copy->setWorldTransform(s.getWorldTransform());
      b.copy->setInterpolationWorldTransform(s.getWorldTransform());
      b.motion->setWorldTransform(s.getWorldTransform());
      b.copy->setLinearVelocity(s.getLinearVelocity());
      b.copy->setAngularVelocity(s.getAngularVelocity());
    }
    for (auto& v : vehicles)
      for (int i = 0; i < v->source->getNumWheels(); ++i) {
        const btWheelInfo& s = v->source->getWheelInfo(i);
        v->copy->applyEngineForce(s.m_engineForce, i);
        v->copy->setBrake(s.m_brake, i);
        v->copy->setSteeringValue(s.m_steering, i);
      }
  }
  void step(float dt) { world.stepSimulation(dt, 0, dt); }
};

struct PlayedLevel {
  platform::GameHost host{options()};
  std::unique_ptr<Mirror> mirror;
  int frame = 0;

  PlayedLevel() { host.openSave(); }
  static platform::HostOptions options() {
    platform::HostOptions o;
    o.assetsDir = platform::defaultAssetsDir(nullptr);
    return o;
  }

  btDiscreteDynamicsWorld& bullet() { return host.physics().impl().world; }

  // A fresh level with the car under full throttle; false with the reason when it cannot load.
  bool restart(std::string& why) {
    mirror.reset();  // it shares the shapes the load is about to free
    MainMenuSelection::levelNo = kLevel;
    MainMenuSelection::carNumber = 1;
    if (!host.start(2, why)) return false;
    host.step();  // the start pass
    platform::CarController* car = nullptr;
    host.world().forEachComponent([&car](platform::Component& c) {
      auto* cc = dynamic_cast<platform::CarController*>(&c);
      if (cc && cc->isActiveAndEnabled() && !car) car = cc;
    });
    if (!car) {
      why = "the level has no car";
      return false;
    }
    car->setKeyboardInput(1.0f, 0.0f, 0.0f);
    mirror = std::make_unique<Mirror>(bullet());
    frame = 0;
    return true;
  }
};

void BM_LevelRatio(benchmark::State& state) {
  PlayedLevel level;
  std::string why;
  if (!level.restart(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, bareTime{};
  std::uint64_t frames = 0, steps = 0;
  const float dt = static_cast<float>(level.host.world().time().fixedDeltaTime);
  for (auto _ : state) {
    if (level.frame == kFramesPerDrive) {
      state.PauseTiming();
      const bool ok = level.restart(why);
      state.ResumeTiming();
      if (!ok) {
        state.SkipWithError(why.c_str());
        break;
      }
    }
    const std::uint64_t before = level.host.physics().stepCount();
    const auto t0 = Clock::now();
    level.host.step();
    const auto t1 = Clock::now();
    const std::uint64_t taken = level.host.physics().stepCount() - before;
    if (!level.mirror->matches(level.bullet()))
      level.mirror = std::make_unique<Mirror>(level.bullet());  // bodies came or went
    level.mirror->follow();
    const auto t2 = Clock::now();
    for (std::uint64_t i = 0; i < taken; ++i) level.mirror->step(dt);
    const auto t3 = Clock::now();
    oursTime += t1 - t0;
    bareTime += t3 - t2;
    ++level.frame;
    ++frames;
    steps += taken;
  }
  if (level.host.world().time().timeScale != 1.0) state.SkipWithError("the level stopped playing");
  const double ours = std::chrono::duration<double, std::micro>(oursTime).count();
  const double bare = std::chrono::duration<double, std::micro>(bareTime).count();
  state.counters["ratio"] = bare > 0 ? ours / bare : 0.0;
  state.counters["frame_us"] = frames ? ours / static_cast<double>(frames) : 0.0;
  state.counters["bare_frame_us"] = frames ? bare / static_cast<double>(frames) : 0.0;
  state.counters["steps_per_frame"] =
      frames ? static_cast<double>(steps) / static_cast<double>(frames) : 0.0;
  state.counters["bodies"] = level.host.physics().bodyCount();
}
BENCHMARK(BM_LevelRatio)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
