// SPDX-License-Identifier: MIT
// Private to platform/physics (and the benchmarks that step bare Bullet beside it): the Bullet
// side of the physics service. Nothing outside platform/physics includes it or names Bullet.
#pragma once

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/object_id.h"
#include "platform/engine/transform.h"
#include "platform/physics/collision_groups.h"
#include "platform/physics/triangle_shape.h"

namespace platform {

class SceneObject;
class Rigidbody;
class World;

// Something built on a body (a vehicle) that must let go before the body is deleted.
class BodyAttachment {
 public:
  virtual ~BodyAttachment() = default;
  virtual void bodyRemoved() = 0;
};

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// One object's presence in the physics world: its solid body, its zone, or both.
struct PhysicsBody {
  enum class Kind { Static, Kinematic, Dynamic };
  ObjectId object;
  SceneObject* owner = nullptr;    // valid while `object` resolves
  Rigidbody* rigidbody = nullptr;  // nullptr for a static body
  Kind kind = Kind::Static;
  float grip = 1.0f;         // its first solid collider's, for the wheels that roll on it
  std::uint64_t serial = 0;  // unique per build, so a rebuilt body is a new one (a switch between
                             // kinematic and dynamic is not a rebuild)
  std::size_t index = 0;     // place in the service's list

  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // all owned shapes, parts first
  btCollisionShape* solidShape = nullptr;
  btCollisionShape* zoneShape = nullptr;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btGhostObject> zone;  // its pair list holds what overlaps its bounds

  // The transform's world version when physics last wrote or read it: the same means unmoved.
  std::uint64_t seenVersion = 0;
  // What the transform held when physics last wrote or read it; a difference is a teleport.
  glm::vec3 lastPosition{0.0f};
  glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 builtScale{1.0f};
  glm::vec3 com{0.0f};  // body origin in the object's frame (scaled)

  float appliedDrag = -1.0f;
  float appliedAngularDrag = -1.0f;
  std::int32_t appliedConstraints = -1;
  bool appliedGravity = true;
  float appliedMass = -1.0f;
  std::vector<BodyAttachment*> attachments;

  btTransform bodyPose(const glm::vec3& position, const glm::quat& rotation) const;
};

// A Bullet world whose broadphase reports ghost pairs: what the physics service steps, and
// what the benchmarks step bare beside it.
struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btGhostPairCallback ghostPairs;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

struct PhysicsServiceImpl : BulletWorld {
  PhysicsServiceImpl();
  ~PhysicsServiceImpl();

  // Every body; a body's index is its place here and its transform's watch slot.
  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  // The bodies looked at every step (those with a rigid body: settings, write-back), in the
  // order they were built. A static body is looked at only when the world reports a write to
  // its pose or above it.
  std::vector<PhysicsBody*> movers;
  std::vector<ObjectId> moved;  // the world's report, kept for its storage
  std::unordered_map<std::uint32_t, PhysicsBody*> byObject;  // ObjectId index -> body
  std::vector<Handle<SceneObject>> dirty;
  TriangleTrees trees;  // kept across scene loads: a level started again reuses its road's
  std::uint64_t nextSerial = 1;
  std::uint64_t steps = 0;
  double dt = 0.02;  // the fixed step, for turning drag into Bullet's damping
  int zones = 0;

  struct Pair {
    std::uint64_t low, high;  // serials
    std::uint8_t kind;        // 0 solid contact, 1 zone (low/high = zone/other order kept below)
    ObjectId first, second;   // zone first for zone events
    bool operator<(const Pair& o) const {
      return kind != o.kind ? kind < o.kind : low != o.low ? low < o.low : high < o.high;
    }
    bool sameAs(const Pair& o) const { return kind == o.kind && low == o.low && high == o.high; }
  };
  std::vector<Pair> previous, current, fresh;
  btManifoldArray manifolds;

  PhysicsBody* find(ObjectId id) const;
  void flush();
  void build(SceneObject& object);
  void remove(PhysicsBody& body);
  // `pass` names the step's sync, in which nothing writes a pose (see Transform::worldVersion).
  void syncIn(PhysicsBody& body, std::uint64_t pass);
  // Static bodies at and below a moved object whose pose changed (pass as for syncIn).
  void syncMoved(SceneObject& object, std::uint64_t pass);
  void remember(PhysicsBody& body, const glm::vec3& position, const glm::quat& rotation);
  void remember(PhysicsBody& body, const Transform::WorldPose& seen);
  void syncOut(PhysicsBody& body);
  void applySettings(PhysicsBody& body);
  // Between kinematic and dynamic, keeping the body (and its serial) as it is.
  void switchKind(PhysicsBody& body, bool kinematic);
  void collectEvents();
  void deliverEvents(World& world);
};

// For the vehicle kit: the body of a rigid body, built now if it is pending; nullptr when it
// has none (no service, no collider, object inactive).
PhysicsBody* bodyOf(Rigidbody& rigidbody);
void attach(PhysicsBody& body, BodyAttachment& attachment);
void detach(PhysicsBody& body, BodyAttachment& attachment);

}  // namespace platform
