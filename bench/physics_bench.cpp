// SPDX-License-Identifier: MIT
// One fixed step of a world with one car, 200 static boxes, 20 kinematic rotators and 30
// trigger zones: through our physics layer and vehicle kit (a whole world frame of one fixed
// step, behaviours and event delivery included) against bare Bullet stepping the same bodies
// with the same vehicle, in the same run. BM_Ratio interleaves the two and reports ours / bare.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/host/game_host.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehiclekit/car_controller.h"

namespace {

// The step length in seconds handed to both worlds: Ours::step passes it to World::frame and
// Bare::step to stepSimulation, so a change here moves both sides together.
constexpr float kDt = 0.02f;
constexpr float kTurn = 1.0f;  // degrees per step for each rotator

// A grid of 20 columns and, for the 200 boxes, 10 rows, 15 apart. For i = 25, column 5 and row 1
// give x = -75 and z = 140. The rows start at z = 125, well outside the ring of zones.
glm::vec3 staticAt(int i) {
  return {-150.0f + 15.0f * (i % 20), 1.0f, -75.0f + 15.0f * (i / 20) + 200.0f};
}
glm::vec3 rotatorAt(int i) { return {-60.0f + 30.0f * (i % 5), 0.75f, -140.0f + 25.0f * (i / 5)}; }
// Spaces 30 zones evenly, 12 degrees apart, on a circle of radius 50 round the origin; i = 0 lands
// at z = 50. The divisor must follow the zone count used in both constructors.
glm::vec3 zoneAt(int i) {
  const float a = 6.2831853f * static_cast<float>(i) / 30.0f;
  return {50.0f * std::sin(a), 1.0f, 50.0f * std::cos(a)};  // about where the car circles
}

// ---------------------------------------------------------------- ours

struct Ours {
  platform::GameHost host;
  // Non-owning pointers, as is car; the objects belong to the world inside host.
  std::vector<platform::SceneObject*> rotators;
  platform::CarController* car = nullptr;

  Ours() : host(platform::HostOptions{}) {
    host.openSave();
    platform::World& w = host.world();
    // Caps a frame at one fixed step, so a call of step here is comparable with the single Bullet
    // step in Bare::step.
    w.maxFixedStepsPerFrame = 1;
    platform::SceneObject& ground = w.createObject("Ground");
    // The ground is 1 thick, so centring it at -0.5 puts its top at y = 0, where the 2-high boxes
    // centred at y = 1 stand.
    ground.transform().setLocalPosition({0, -0.5f, 0});
    ground.addComponent<platform::BoxCollider>().size = {400, 1, 800};
    for (int i = 0; i < 200; ++i) {
      platform::SceneObject& o = w.createObject("Box");
      o.transform().setLocalPosition(staticAt(i));
      o.addComponent<platform::BoxCollider>().size = {2, 2, 2};
    }
    for (int i = 0; i < 20; ++i) {
      platform::SceneObject& o = w.createObject("Rotator");
      o.transform().setLocalPosition(rotatorAt(i));
      o.addComponent<platform::BoxCollider>().size = {6, 1.5f, 0.5f};
      o.addComponent<platform::Rigidbody>().isKinematic = true;
      rotators.push_back(&o);
    }
    for (int i = 0; i < 30; ++i) {
      platform::SceneObject& o = w.createObject("Zone");
      o.transform().setLocalPosition(zoneAt(i));
      auto& c = o.addComponent<platform::BoxCollider>();
      c.size = {6, 4, 6};
      c.isTrigger = true;
    }
    platform::SceneObject& c = w.createObject("Car");
    c.transform().setLocalPosition({0, 0.72f, 0});
    auto& rb = c.addComponent<platform::Rigidbody>();
    rb.mass = 1200;
    rb.drag = 0.05f;
    rb.angularDrag = 2.0f;
    // Bare has to repeat this offset by hand: the origin at 0.72 less 0.25 gives its chassis
    // height of 0.47, and the box centre at 0.1 becomes 0.35 above the centre of mass.
    rb.centerOfMass = {0, -0.25f, 0};
    auto& box = c.addComponent<platform::BoxCollider>();
    box.size = {1.8f, 0.7f, 4.2f};
    box.center = {0, 0.1f, 0};
    car = &c.addComponent<platform::CarController>();
    car->setKeyboardInput(1.0f, 0.0f, 0.5f);
    // These 300 steps are 6 simulated seconds, spent in the constructor and so outside the timed
    // loops.
    for (int i = 0; i < 300; ++i) step();  // up to speed, circling through the zones
  }
  void step() {
    for (platform::SceneObject* r : rotators) r->transform().rotate({0, 1, 0}, kTurn);
    host.world().frame(kDt);
  }
};

// ---------------------------------------------------------------- bare Bullet

struct Bare : platform::BulletWorld {
  // Bodies and zones hold raw pointers to shapes and motion states. Members are destroyed in
  // reverse order, so the shapes and motions declared first outlive their users.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btGhostObject>> zones;
  std::vector<btRigidBody*> rotators;
  // Degrees turned so far, index for index with rotators.
  std::vector<float> angles;
  btRigidBody* chassis = nullptr;
  std::unique_ptr<btDefaultVehicleRaycaster> rays;
  std::unique_ptr<btRaycastVehicle> vehicle;

  // Zero mass makes the body static to Bullet, and its inertia then stays zero. The returned
  // pointer remains valid as the vector grows, because the vector holds owning pointers rather
  // than the bodies themselves.
  btRigidBody* body(btCollisionShape* shape, const btVector3& at, float mass, int group, int mask) {
    btTransform t;
    t.setIdentity();
    t.setOrigin(at);
    motions.push_back(std::make_unique<btDefaultMotionState>(t));
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    bodies.push_back(std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), shape, inertia)));
    world.addRigidBody(bodies.back().get(), group, mask);
    return bodies.back().get();
  }
  // Bullet takes half extents, so the arguments are half the sizes set in Ours: {6, 1.5, 0.5}
  // there is {3, 0.75, 0.25} here.
  btCollisionShape* box(const btVector3& half) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    return shapes.back().get();
  }

  Bare() {
    world.setGravity({0, -9.81f, 0});
    // Without this callback Bullet does not fill the ghost objects' overlap lists, and the zones
    // would cost less than they should.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    world.setForceUpdateAllAabbs(false);
    // Two objects pair up when each one's mask contains the other's group. A rotator (4, mask 1 |
    // 16) and a zone (16, mask 1 | 4) pair; a rotator and a crate (2, mask 1) do not.
    const int dyn = 1, stat = 2, kin = 4, zone = 16;
    body(box({200, 0.5f, 400}), {0, -0.5f, 0}, 0, stat, dyn);
    btCollisionShape* crate = box({1, 1, 1});
    for (int i = 0; i < 200; ++i) {
      const glm::vec3 p = staticAt(i);
      body(crate, {p.x, p.y, p.z}, 0, stat, dyn);
    }
    btCollisionShape* arm = box({3, 0.75f, 0.25f});
    for (int i = 0; i < 20; ++i) {
      const glm::vec3 p = rotatorAt(i);
      btRigidBody* b = body(arm, {p.x, p.y, p.z}, 0, kin, dyn | zone);
      b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Bullet puts a massless body to sleep when it is added, and a sleeping kinematic body's
      // motion state is not read. Keeping it awake lets the poses written in step take effect.
      b->setActivationState(DISABLE_DEACTIVATION);
      rotators.push_back(b);
      angles.push_back(0.0f);
    }
    btCollisionShape* zoneBox = box({3, 2, 3});
    for (int i = 0; i < 30; ++i) {
      const glm::vec3 p = zoneAt(i);
      zones.push_back(std::make_unique<btGhostObject>());
      btGhostObject& g = *zones.back();
      g.setCollisionShape(zoneBox);
      btTransform t;
      t.setIdentity();
      t.setOrigin({p.x, p.y, p.z});
      g.setWorldTransform(t);
      g.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                          btCollisionObject::CF_STATIC_OBJECT);
      world.addCollisionObject(&g, zone, dyn | kin);
      // A sleeping object is left out of the per-step bounds update, so its bounds are set once
      // below. That holds as long as the zones don't move.
      g.forceActivationState(ISLAND_SLEEPING);
      world.updateSingleAabb(&g);
    }
    auto compound = std::make_unique<btCompoundShape>();
    btTransform off;
    off.setIdentity();
    off.setOrigin({0, 0.35f, 0});
    compound->addChildShape(off, box({0.9f, 0.35f, 2.1f}));
    // Taken before the move, which leaves compound empty.
    btCollisionShape* carShape = compound.get();
    shapes.push_back(std::move(compound));
    chassis = body(carShape, {0, 0.47f, 0}, 1200, dyn, dyn | stat | kin | zone);
    chassis->setActivationState(DISABLE_DEACTIVATION);
    chassis->setDamping(0.049f, 0.33f);
    // The same swept collision as our layer gives a dynamic body of this size.
    chassis->setCcdMotionThreshold(0.35f * 0.5f);
    // The 0.35 is the chassis box's smallest half extent. The threshold is thus 0.175 per step, so
    // at 0.02 s the sweep starts above 8.75 m/s, with a sphere of radius 0.28.
    chassis->setCcdSweptSphereRadius(0.35f * 0.8f);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 25;
    tuning.m_suspensionDamping = 3;
    tuning.m_suspensionCompression = 4;
    tuning.m_frictionSlip = 1.6f;
    tuning.m_maxSuspensionTravelCm = 24;
    tuning.m_maxSuspensionForce = 1e6f;
    rays = std::make_unique<btDefaultVehicleRaycaster>(&world);
    vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, rays.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    // Pairs of x and z, front wheels first: the i < 2 test below and the steering of wheels 0 and
    // 1 in step rely on this order.
    const float corners[4][2] = {{-0.8f, 1.35f}, {0.8f, 1.35f}, {-0.8f, -1.3f}, {0.8f, -1.3f}};
    for (int i = 0; i < 4; ++i)
      vehicle->addWheel({corners[i][0], 0.1f, corners[i][1]}, {0, -1, 0}, {-1, 0, 0}, 0.3f, 0.36f,
                        tuning, i < 2);
    // As an action, the vehicle is updated by Bullet inside each step. It must exist before the
    // warm-up below, since step drives it.
    world.addAction(vehicle.get());
    for (int i = 0; i < 300; ++i) step();
  }
  // Runs before the members and the base world are destroyed, so the world lets go of its raw
  // pointers first. The callback is cleared last because removing the zones' pairs uses it.
  ~Bare() {
    world.removeAction(vehicle.get());
    for (auto& z : zones) world.removeCollisionObject(z.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
  }
  void step() {
    for (std::size_t i = 0; i < rotators.size(); ++i) {
      angles[i] += kTurn;
      btTransform t = rotators[i]->getWorldTransform();
      t.setRotation(btQuaternion(btVector3(0, 1, 0), angles[i] * 3.14159265f / 180.0f));
      // The pose goes to the motion state, not the body: Bullet reads it during the step and
      // derives the rotator's velocity from the change.
      rotators[i]->getMotionState()->setWorldTransform(t);
    }
    // The kit's own rules: engine force fading over the last 4 km/h, lock narrowing with speed.
    const float speed = chassis->getLinearVelocity().length() * 3.6f;
    // The 0.36 matches the wheel radius. At 98 km/h the factor is 0.5, so about 2778 of the full
    // 5556 is left, split over four wheels.
    const float force = 2000.0f / 0.36f * std::clamp((100.0f - speed) / 4.0f, 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i) vehicle->applyEngineForce(force / 4.0f, i);
    // Falls from 32 degrees at rest to 8 at 100 km/h. At 50 km/h it is 20, and the half steering
    // input below makes that 10 degrees.
    const float lock = 32.0f + (8.0f - 32.0f) * std::clamp(speed / 100.0f, 0.0f, 1.0f);
    vehicle->setSteeringValue(0.5f * lock * 3.14159265f / 180.0f, 0);
    vehicle->setSteeringValue(0.5f * lock * 3.14159265f / 180.0f, 1);
    // Zero substeps makes Bullet advance once by exactly kDt, with no accumulated remainder or
    // interpolation.
    world.stepSimulation(kDt, 0, kDt);
  }
};

void BM_OurLayer(benchmark::State& state) {
  Ours ours;
  for (auto _ : state) ours.step();
  state.counters["bodies"] = ours.host.physics().bodyCount();
}
BENCHMARK(BM_OurLayer)->Unit(benchmark::kMicrosecond);

void BM_BareBullet(benchmark::State& state) {
  Bare bare;
  for (auto _ : state) bare.step();
}
BENCHMARK(BM_BareBullet)->Unit(benchmark::kMicrosecond);

// The two interleaved in blocks, so both see the same machine state; reports ours / bare.
void BM_Ratio(benchmark::State& state) {
  Ours ours;
  Bare bare;
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, bareTime{};
  // One iteration is 50 steps of each side, so the time the library reports covers both; the
  // separate sums feed the ratio.
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < 50; ++i) ours.step();
    auto t1 = Clock::now();
    for (int i = 0; i < 50; ++i) bare.step();
    auto t2 = Clock::now();
    oursTime += t1 - t0;
    bareTime += t2 - t1;
  }
  // Above 1 means our layer takes longer than bare Bullet. Both sums cover equal step counts, so
  // no per-step division is needed.
  state.counters["ratio"] = std::chrono::duration<double>(oursTime).count() /
                            std::chrono::duration<double>(bareTime).count();
}
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
