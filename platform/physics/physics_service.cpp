// SPDX-License-Identifier: MIT
// The Bullet world behind the physics service, and the scene fields of the physics components.
//
// The registrations live here rather than beside each class: the host links this library
// plainly, and only a file that the host uses is sure to be linked with its registrations.
#include "platform/physics/physics_service.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/triangle_shape.h"
#include "platform/physics/wheel_rays.h"

namespace platform {

namespace {

constexpr float kGravity = -9.81f;
// A solid contact counts once its points come within this distance (metres).
constexpr float kTouching = 0.005f;
// A kinematic body moved further than this in one step was put there, not driven there.
constexpr float kKinematicJump = 5.0f;

glm::vec3 worldScale(const SceneObject& o) {
  glm::vec3 s = o.transform().localScale();
  for (const SceneObject* p = o.parent(); p; p = p->parent()) s *= p->transform().localScale();
  return glm::abs(s);
}

// Bullet's damping is the share of velocity lost per second; our drag is a rate: each step
// keeps (1 - dt * drag) of the velocity.
float dampingFor(float drag, double dt) {
  if (drag <= 0.0f) return 0.0f;
  const double kept = std::max(0.0, 1.0 - dt * static_cast<double>(drag));
  return static_cast<float>(std::clamp(1.0 - std::pow(kept, 1.0 / dt), 0.0, 1.0));
}

btVector3 half(const glm::vec3& size, const glm::vec3& scale) {
  return toBt(glm::abs(size * scale) * 0.5f);
}

std::unique_ptr<btCollisionShape> rampShape(const glm::vec3& size, const glm::vec3& scale) {
  const glm::vec3 h = glm::abs(size * scale) * 0.5f;
  auto hull = std::make_unique<btConvexHullShape>();
  // The wedge a MeshRenderer draws as a ramp: flat bottom, rising towards +Z, upright back face.
  const glm::vec3 corners[] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, h.z},
                               {h.x, -h.y, h.z},   {-h.x, h.y, h.z},  {h.x, h.y, h.z}};
  for (const glm::vec3& c : corners) hull->addPoint(toBt(c), false);
  hull->recalcLocalAabb();
  return hull;
}

// A height field that keeps its grid alive as long as Bullet reads it.
class HeightShape : public btHeightfieldTerrainShape {
 public:
  explicit HeightShape(std::shared_ptr<const HeightGrid> grid)
      : btHeightfieldTerrainShape(grid->columns, grid->rows, grid->heights.data(), 1.0f,
                                  grid->lowest, grid->highest, 1, PHY_FLOAT, false),
        grid_(std::move(grid)) {
    setLocalScaling(btVector3(grid_->cell, 1.0f, grid_->cell));
  }

 private:
  std::shared_ptr<const HeightGrid> grid_;
};

std::unique_ptr<btCollisionShape> heightShape(const MeshCollider& m) {
  const HeightGrid* g = m.heights.get();
  if (!g || g->columns < 2 || g->rows < 2 ||
      g->heights.size() != static_cast<std::size_t>(g->columns) * g->rows)
    return std::make_unique<btBoxShape>(half(glm::vec3(1.0f), glm::vec3(1.0f)));
  return std::make_unique<HeightShape>(m.heights);
}

std::unique_ptr<btCollisionShape> shapeFor(const Collider& c, const glm::vec3& scale,
                                           TriangleTrees& trees) {
  if (auto* box = dynamic_cast<const BoxCollider*>(&c))
    return std::make_unique<btBoxShape>(half(box->size, scale));
  if (auto* sphere = dynamic_cast<const SphereCollider*>(&c))
    return std::make_unique<btSphereShape>(sphere->radius * std::max({scale.x, scale.y, scale.z}));
  const auto* m = dynamic_cast<const MeshCollider*>(&c);
  if (!m) return std::make_unique<btBoxShape>(half(glm::vec3(1.0f), scale));
  switch (m->shape) {
    case MeshCollider::Shape::Box:
      return std::make_unique<btBoxShape>(half(m->size, scale));
    case MeshCollider::Shape::Ramp:
      return rampShape(m->size, scale);
    case MeshCollider::Shape::Cylinder:
      return std::make_unique<btCylinderShape>(half(m->size, scale));
    case MeshCollider::Shape::Sphere:
      return std::make_unique<btSphereShape>(std::abs(m->size.x * scale.x) * 0.5f);
    case MeshCollider::Shape::Plane: {
      const btVector3 h = half(m->size, scale);
      return std::make_unique<btBoxShape>(btVector3(h.x(), 0.005f, h.z()));
    }
    case MeshCollider::Shape::Triangles:
      return trees.shapeFor(m->triangles, m->size * scale);
    case MeshCollider::Shape::Heights:
      return heightShape(*m);
  }
  return std::make_unique<btBoxShape>(half(glm::vec3(1.0f), scale));
}

// A collider and where it sits in the body object's frame: its own object's offset from that
// object (identity for its own colliders; a child's place for colliders merged into a parent's
// body) and the scale it is built with.
struct Part {
  const Collider* collider;
  glm::vec3 offset{0.0f};
  glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// One shape for a set of colliders: the collider's own when it sits at the body's origin,
// else a compound that places each part.
btCollisionShape* combine(PhysicsBody& b, const std::vector<Part>& parts, TriangleTrees& trees) {
  if (parts.empty()) return nullptr;
  auto placed = [&b](const Part& p) {
    return p.offset + p.turn * (p.collider->center * p.scale) - b.com;
  };
  const Part& first = parts[0];
  if (parts.size() == 1 && placed(first) == glm::vec3(0.0f) &&
      first.turn == glm::quat(1, 0, 0, 0)) {
    b.shapes.push_back(shapeFor(*first.collider, first.scale, trees));
    return b.shapes.back().get();
  }
  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
  for (const Part& p : parts) {
    b.shapes.push_back(shapeFor(*p.collider, p.scale, trees));
    btTransform at;
    at.setRotation(toBt(p.turn));
    at.setOrigin(toBt(placed(p)));
    compound->addChildShape(at, b.shapes.back().get());
  }
  b.shapes.push_back(std::move(compound));
  return b.shapes.back().get();
}

// Sweeps a dynamic body's fast moves so a thin piece of track cannot be stepped over.
void sweepFast(PhysicsBody& b) {
  btVector3 lo, hi;
  btTransform id;
  id.setIdentity();
  b.solidShape->getAabb(id, lo, hi);
  const btVector3 ext = (hi - lo) * 0.5f;
  const float r = std::max(0.05f, std::min({ext.x(), ext.y(), ext.z()}));
  b.body->setCcdMotionThreshold(r * 0.5f);
  b.body->setCcdSweptSphereRadius(r * 0.8f);
}

// The nearest ancestor whose rigid body takes this object's solid colliders, or nullptr.
SceneObject* bodyAncestor(const SceneObject& o) {
  for (SceneObject* p = o.parent(); p; p = p->parent())
    if (auto* rb = p->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return p;
  return nullptr;
}

bool related(const SceneObject* a, const SceneObject* b) {
  for (const SceneObject* p = a->parent(); p; p = p->parent())
    if (p == b) return true;
  for (const SceneObject* p = b->parent(); p; p = p->parent())
    if (p == a) return true;
  return false;
}

void liveColliders(const SceneObject& o, std::vector<const Collider*>& out) {
  for (const auto& c : o.components())
    if (auto* col = dynamic_cast<const Collider*>(c.get()); col && col->isActiveAndEnabled())
      out.push_back(col);
}

// Solid colliders of descendants that have no rigid body of their own join the body.
void gatherChildren(const SceneObject& body, const SceneObject& o, std::vector<Part>& solid) {
  for (const auto& ch : o.children()) {
    if (!ch->activeInHierarchy()) continue;
    if (auto* rb = ch->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) continue;
    std::vector<const Collider*> cols;
    liveColliders(*ch, cols);
    const glm::quat inv = glm::inverse(body.transform().rotation());
    for (const Collider* c : cols)
      if (!c->isTrigger)
        solid.push_back({c, inv * (ch->transform().position() - body.transform().position()),
                         glm::normalize(inv * ch->transform().rotation()), worldScale(*ch)});
    gatherChildren(body, *ch, solid);
  }
}

}  // namespace

btTransform PhysicsBody::bodyPose(const glm::vec3& position, const glm::quat& rotation) const {
  btTransform t;
  t.setRotation(toBt(rotation));
  t.setOrigin(toBt(position + rotation * com));
  return t;
}

PhysicsServiceImpl::PhysicsServiceImpl() {
  world.setGravity(btVector3(0, kGravity, 0));
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
  // Static bodies and zones only move when we move them, and we update their bounds then.
  world.setForceUpdateAllAabbs(false);
}

PhysicsServiceImpl::~PhysicsServiceImpl() {
  while (!bodies.empty()) remove(*bodies.back());
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
}

PhysicsBody* PhysicsServiceImpl::find(ObjectId id) const {
  auto it = byObject.find(id.index);
  return it != byObject.end() && it->second->object == id ? it->second : nullptr;
}

void PhysicsServiceImpl::flush() {
  if (dirty.empty()) return;
  std::vector<Handle<SceneObject>> todo;
  todo.swap(dirty);
  std::unordered_set<std::uint64_t> seen;
  for (const Handle<SceneObject>& h : todo) {
    const ObjectId id = h.id();
    if (!seen.insert((std::uint64_t{id.index} << 32) | id.generation).second) continue;
    if (PhysicsBody* b = find(id)) remove(*b);
    SceneObject* o = h.get();
    if (o && o->attached() && o->activeInHierarchy() && !o->destroyPending()) build(*o);
  }
}

void PhysicsServiceImpl::build(SceneObject& o) {
  Rigidbody* rb = o.getComponent<Rigidbody>();
  if (rb && !rb->isActiveAndEnabled()) rb = nullptr;
  // A collider below a rigid body belongs to that body (only its zones stay its own).
  const bool merged = !rb && bodyAncestor(o);
  std::vector<const Collider*> own;
  liveColliders(o, own);
  const glm::vec3 scale = worldScale(o);
  std::vector<Part> solid, trigger;
  for (const Collider* c : own)
    if (c->isTrigger)
      trigger.push_back({c, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), scale});
    else if (!merged)
      solid.push_back({c, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), scale});
  if (rb) gatherChildren(o, o, solid);
  if (solid.empty() && trigger.empty()) return;

  auto owned = std::make_unique<PhysicsBody>();
  PhysicsBody& b = *owned;
  b.object = o.id();
  b.owner = &o;
  b.rigidbody = rb;
  b.kind = !rb               ? PhysicsBody::Kind::Static
           : rb->isKinematic ? PhysicsBody::Kind::Kinematic
                             : PhysicsBody::Kind::Dynamic;
  b.serial = nextSerial++;
  b.builtScale = scale;
  b.com = rb ? rb->centerOfMass * b.builtScale : glm::vec3(0.0f);
  b.lastPosition = o.transform().position();
  b.lastRotation = o.transform().rotation();
  const btTransform pose = b.bodyPose(b.lastPosition, b.lastRotation);

  b.solidShape = combine(b, solid, trees);
  if (b.solidShape) {
    const bool dynamic = b.kind == PhysicsBody::Kind::Dynamic;
    const float mass = dynamic ? std::max(rb->mass, 1e-3f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) b.solidShape->calculateLocalInertia(mass, inertia);
    b.motion = std::make_unique<btDefaultMotionState>(pose);
    btRigidBody::btRigidBodyConstructionInfo info(mass, b.motion.get(), b.solidShape, inertia);
    info.m_friction = solid[0].collider->friction;
    info.m_restitution = solid[0].collider->bounciness;
    b.grip = solid[0].collider->grip;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    int group = collision_group::Static, mask = collision_group::StaticMask;
    if (b.kind == PhysicsBody::Kind::Kinematic) {
      b.body->setCollisionFlags(b.body->getCollisionFlags() |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
      b.body->setActivationState(DISABLE_DEACTIVATION);
      group = collision_group::Kinematic;
      mask = collision_group::KinematicMask;
    } else if (dynamic) {
      group = collision_group::Dynamic;
      mask = collision_group::DynamicMask;
      sweepFast(b);
      b.appliedMass = rb->mass;
    }
    world.addRigidBody(b.body.get(), group, mask);
    if (dynamic) {
      b.appliedGravity = rb->useGravity;
      if (!rb->useGravity) b.body->setGravity(btVector3(0, 0, 0));
    }
    applySettings(b);
  }
  b.zoneShape = combine(b, trigger, trees);
  if (b.zoneShape) {
    b.zone = std::make_unique<btGhostObject>();
    b.zone->setCollisionShape(b.zoneShape);
    b.zone->setWorldTransform(pose);
    b.zone->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                              btCollisionObject::CF_STATIC_OBJECT);
    b.zone->setUserPointer(&b);
    world.addCollisionObject(b.zone.get(), collision_group::Zone, collision_group::ZoneMask);
    // Not active: Bullet leaves its bounds alone and we update them when the zone moves.
    b.zone->forceActivationState(ISLAND_SLEEPING);
    world.updateSingleAabb(b.zone.get());
    ++zones;
  }
  if (rb) rb->body_ = &b;
  b.index = bodies.size();
  byObject[b.object.index] = &b;
  b.seenVersion = o.transform().worldVersion();
  o.transform().watch(static_cast<int>(b.index));
  if (rb) movers.push_back(&b);
  bodies.push_back(std::move(owned));
}

void PhysicsServiceImpl::remove(PhysicsBody& b) {
  // Attachments let go first: a vehicle must leave the world before its chassis does.
  std::vector<BodyAttachment*> gone;
  gone.swap(b.attachments);
  for (BodyAttachment* a : gone) a->bodyRemoved();
  if (b.body) world.removeRigidBody(b.body.get());
  if (b.zone) {
    world.removeCollisionObject(b.zone.get());
    --zones;
  }
  if (b.rigidbody && b.rigidbody->body_ == &b) b.rigidbody->body_ = nullptr;
  auto it = byObject.find(b.object.index);
  if (it != byObject.end() && it->second == &b) byObject.erase(it);
  b.owner->transform().unwatch();
  if (b.rigidbody) std::erase(movers, &b);
  const std::size_t at = b.index;
  std::unique_ptr<PhysicsBody> doomed = std::move(bodies[at]);
  if (at + 1 != bodies.size()) {
    bodies[at] = std::move(bodies.back());
    bodies[at]->index = at;
    bodies[at]->owner->transform().watch(static_cast<int>(at));
  }
  bodies.pop_back();
  doomed->body.reset();
  doomed->zone.reset();
}

void PhysicsServiceImpl::switchKind(PhysicsBody& b, bool kinematic) {
  b.kind = kinematic ? PhysicsBody::Kind::Kinematic : PhysicsBody::Kind::Dynamic;
  if (!b.body) return;  // a zone alone has nothing to switch
  // The same Bullet body changes its flags and mass in place: it keeps its serial, so zones and
  // contacts it is already in are not reported as entered again. Leaving and rejoining the
  // world is what gives the broadphase its new collision group.
  btRigidBody& body = *b.body;
  world.removeRigidBody(&body);
  // Whoever switched it (a put-back) has just placed it: it starts there, still, rather than
  // being swept from its old pose as a kinematic move would be.
  const Transform& t = b.owner->transform();
  const glm::vec3 p = t.position();
  const glm::quat q = t.rotation();
  const btTransform pose = b.bodyPose(p, q);
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  b.motion->setWorldTransform(pose);
  if (b.zone) {
    b.zone->setWorldTransform(pose);
    world.updateSingleAabb(b.zone.get());
  }
  remember(b, p, q);
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  int group = collision_group::Kinematic, mask = collision_group::KinematicMask;
  if (kinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.setCcdMotionThreshold(0.0f);
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    const float mass = std::max(b.rigidbody->mass, 1e-3f);
    btVector3 inertia(0, 0, 0);
    b.solidShape->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    sweepFast(b);
    body.forceActivationState(ACTIVE_TAG);
    group = collision_group::Dynamic;
    mask = collision_group::DynamicMask;
    // Everything applySettings keeps in step is applied afresh to the dynamic body.
    b.appliedMass = b.rigidbody->mass;
    b.appliedDrag = b.appliedAngularDrag = -1.0f;
    b.appliedConstraints = -1;
    b.appliedGravity = !b.rigidbody->useGravity;
  }
  body.updateInertiaTensor();
  world.addRigidBody(&body, group, mask);
  body.activate(true);
}

void PhysicsServiceImpl::applySettings(PhysicsBody& b) {
  if (b.kind != PhysicsBody::Kind::Dynamic || !b.body) return;
  Rigidbody& rb = *b.rigidbody;
  if (rb.drag != b.appliedDrag || rb.angularDrag != b.appliedAngularDrag) {
    b.body->setDamping(dampingFor(rb.drag, dt), dampingFor(rb.angularDrag, dt));
    b.appliedDrag = rb.drag;
    b.appliedAngularDrag = rb.angularDrag;
  }
  if (rb.constraints != b.appliedConstraints) {
    const std::int32_t c = rb.constraints;
    auto free = [c](std::int32_t flag) { return (c & flag) ? 0.0f : 1.0f; };
    const btVector3 lin(free(Rigidbody::FreezePositionX), free(Rigidbody::FreezePositionY),
                        free(Rigidbody::FreezePositionZ));
    const btVector3 ang(free(Rigidbody::FreezeRotationX), free(Rigidbody::FreezeRotationY),
                        free(Rigidbody::FreezeRotationZ));
    b.body->setLinearFactor(lin);
    b.body->setAngularFactor(ang);
    // The factors only stop new pushes; what already moves along a frozen axis stops here.
    b.body->setLinearVelocity(b.body->getLinearVelocity() * lin);
    b.body->setAngularVelocity(b.body->getAngularVelocity() * ang);
    b.appliedConstraints = c;
    b.body->activate(true);
  }
  if (rb.useGravity != b.appliedGravity) {
    b.body->setGravity(rb.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    b.appliedGravity = rb.useGravity;
    b.body->activate(true);
  }
  if (rb.mass != b.appliedMass) {
    const float mass = std::max(rb.mass, 1e-3f);
    btVector3 inertia;
    b.solidShape->calculateLocalInertia(mass, inertia);
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
    b.appliedMass = rb.mass;
  }
}

void PhysicsServiceImpl::syncIn(PhysicsBody& b, std::uint64_t pass) {
  const Transform::WorldPose now = b.owner->transform().worldPose(pass);
  // The same version as when physics last wrote or read it: nobody moved it since.
  if (now.version == b.seenVersion) return;
  b.seenVersion = now.version;
  const glm::vec3 p = now.position;
  const glm::quat q = now.rotation;
  if (p == b.lastPosition && q == b.lastRotation) return;
  const btTransform pose = b.bodyPose(p, q);
  if (b.body) {
    switch (b.kind) {
      case PhysicsBody::Kind::Static:
        b.body->setWorldTransform(pose);
        world.updateSingleAabb(b.body.get());
        break;
      case PhysicsBody::Kind::Kinematic:
        if (glm::length(p - b.lastPosition) > kKinematicJump) {
          b.body->setWorldTransform(pose);
          b.body->setInterpolationWorldTransform(pose);
        }
        b.motion->setWorldTransform(pose);  // Bullet derives the pushing velocity from this
        break;
      case PhysicsBody::Kind::Dynamic:
        // Written by someone else since our last write: put the body there, keep its motion.
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.motion->setWorldTransform(pose);
        b.body->activate(true);
        world.updateSingleAabb(b.body.get());
        break;
    }
  }
  if (b.zone) {
    b.zone->setWorldTransform(pose);
    world.updateSingleAabb(b.zone.get());
  }
  remember(b, now);
}

void PhysicsServiceImpl::syncMoved(SceneObject& o, std::uint64_t pass) {
  const Transform& t = o.transform();
  if (!t.watchedBelow()) return;
  if (const int slot = t.watchSlot(); slot >= 0) {
    PhysicsBody& b = *bodies[static_cast<std::size_t>(slot)];
    if (b.kind == PhysicsBody::Kind::Static) syncIn(b, pass);  // the others were just synced
  }
  for (const auto& child : o.children()) syncMoved(*child, pass);
}

void PhysicsServiceImpl::remember(PhysicsBody& b, const glm::vec3& p, const glm::quat& q) {
  remember(b, {p, q, b.owner->transform().worldVersion()});
}

void PhysicsServiceImpl::remember(PhysicsBody& b, const Transform::WorldPose& seen) {
  b.lastPosition = seen.position;
  b.lastRotation = seen.rotation;
  b.seenVersion = seen.version;
}

void PhysicsServiceImpl::syncOut(PhysicsBody& b) {
  if (b.kind != PhysicsBody::Kind::Dynamic || !b.body || !b.body->isActive()) return;
  const btTransform& pose = b.body->getWorldTransform();
  const glm::quat q = glm::normalize(toGlm(pose.getRotation()));
  const glm::vec3 p = toGlm(pose.getOrigin()) - q * b.com;
  Transform& t = b.owner->transform();
  t.setRotation(q);
  t.setPosition(p);
  remember(b, t.worldPose());
  if (b.zone) {
    b.zone->setWorldTransform(pose);
    world.updateSingleAabb(b.zone.get());
  }
}

void PhysicsServiceImpl::collectEvents() {
  current.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int contacts = m->getNumContacts();
    if (contacts == 0) continue;
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* c = m->getBody1();
    if (!a->hasContactResponse() || !c->hasContactResponse()) continue;  // zones: below
    bool touching = false;
    for (int j = 0; j < contacts && !touching; ++j)
      touching = m->getContactPoint(j).getDistance() <= kTouching;
    if (!touching) continue;
    auto* ba = static_cast<PhysicsBody*>(a->getUserPointer());
    auto* bc = static_cast<PhysicsBody*>(c->getUserPointer());
    if (!ba || !bc || ba == bc) continue;
    if (ba->serial > bc->serial) std::swap(ba, bc);
    current.push_back({ba->serial, bc->serial, 0, ba->object, bc->object});
  }
  // Zones from the broadphase's pairs rather than from each zone's list: a level holds many
  // zones, but only the few near something that moves are in a pair.
  btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
  btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
  const int pairCount = cache->getNumOverlappingPairs();
  for (int p = 0; p < pairCount; ++p) {
    const btBroadphasePair& pair = pairs[p];
    if (!pair.m_algorithm) continue;
    auto* x = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* y = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    auto* bx = static_cast<PhysicsBody*>(x->getUserPointer());
    auto* by = static_cast<PhysicsBody*>(y->getUserPointer());
    if (!bx || !by || bx == by) continue;
    PhysicsBody* z = bx->zone.get() == x ? bx : by->zone.get() == y ? by : nullptr;
    if (!z) continue;  // two solids: their contacts were taken above
    PhysicsBody* other = z == bx ? by : bx;
    if (related(z->owner, other->owner)) continue;  // not its own parts
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    bool inside = false;
    for (int i = 0; i < manifolds.size() && !inside; ++i)
      for (int j = 0; j < manifolds[i]->getNumContacts() && !inside; ++j)
        inside = manifolds[i]->getContactPoint(j).getDistance() < 0.0f;
    if (inside) current.push_back({z->serial, other->serial, 1, z->object, other->object});
  }
  std::sort(current.begin(), current.end());
  current.erase(std::unique(current.begin(), current.end(),
                            [](const Pair& x, const Pair& y) { return x.sameAs(y); }),
                current.end());
  fresh.clear();
  std::size_t j = 0;
  for (const Pair& p : current) {
    while (j < previous.size() && previous[j] < p) ++j;
    if (j < previous.size() && previous[j].sameAs(p)) continue;
    fresh.push_back(p);
  }
  previous.swap(current);
}

namespace {

SceneObject* usable(World& world, ObjectId id) {
  SceneObject* o = world.resolve(id);
  return o && !o->destroyPending() && o->activeInHierarchy() ? o : nullptr;
}

// Tells one side; stops as soon as either object is gone or switched off by a handler.
bool tell(World& world, ObjectId targetId, ObjectId otherId, bool zone) {
  SceneObject* target = usable(world, targetId);
  SceneObject* other = usable(world, otherId);
  if (!target || !other) return false;
  const std::size_t n = target->components().size();  // handlers may add components
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = target->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (zone)
      c->onZoneEntered(*other);
    else
      c->onContactBegan(*other);
    if (!usable(world, targetId) || !usable(world, otherId)) return false;
  }
  return true;
}

}  // namespace

void PhysicsServiceImpl::deliverEvents(World& world) {
  // Handlers cannot step physics, so the list stays as it is while they run.
  for (const Pair& e : fresh)
    if (tell(world, e.first, e.second, e.kind == 1)) tell(world, e.second, e.first, e.kind == 1);
  fresh.clear();
}

// ---------------------------------------------------------------- the service

PhysicsService::PhysicsService() : impl_(std::make_unique<PhysicsServiceImpl>()) {}
PhysicsService::~PhysicsService() = default;

void PhysicsService::markDirty(SceneObject& object) { impl_->dirty.emplace_back(&object); }
void PhysicsService::flush() { impl_->flush(); }
int PhysicsService::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsService::zoneCount() const { return impl_->zones; }
std::uint64_t PhysicsService::stepCount() const { return impl_->steps; }
void PhysicsService::setTreeCache(const std::filesystem::path& dir) {
  impl_->trees.setCacheDir(dir);
}
void PhysicsService::prepareTrees(std::function<void(const EachMesh&)> meshes) {
  // Roads are built at scale one: a level root is never scaled.
  impl_->trees.prepare(std::move(meshes), glm::vec3(1.0f));
}
void PhysicsService::waitForTrees() { impl_->trees.waitPrepared(); }
PhysicsService::TreeCounts PhysicsService::treeCounts() const {
  const TriangleTrees& t = impl_->trees;
  return {t.built(), t.read(), t.madeAhead(), t.takenAhead()};
}

std::optional<RayHit> PhysicsService::rayCast(const glm::vec3& from, const glm::vec3& to, int mask,
                                              const Rigidbody* ignore) const {
  const btVector3 a = toBt(from), b = toBt(to);
  WheelRays::Closest hit(a, b);
  // A body still pending is not in the world, so there is nothing of it to pass through.
  hit.self = ignore && ignore->body_ ? ignore->body_->body.get() : nullptr;
  hit.m_collisionFilterGroup = collision_group::Dynamic;
  hit.m_collisionFilterMask = mask;
  impl_->world.rayTest(a, b, hit);
  if (!hit.hasHit()) return std::nullopt;
  RayHit out;
  out.fraction = hit.m_closestHitFraction;
  out.point = toGlm(hit.m_hitPointWorld);
  out.normal = glm::normalize(toGlm(hit.m_hitNormalWorld));
  const auto* body = static_cast<const PhysicsBody*>(hit.m_collisionObject->getUserPointer());
  out.object = body ? body->owner : nullptr;
  return out;
}

void PhysicsService::objectDestroyed(World&, SceneObject& object) {
  if (PhysicsBody* b = impl_->find(object.id())) impl_->remove(*b);
}

void PhysicsService::sceneLoaded(World&) { impl_->flush(); }

void PhysicsService::fixedStep(World& world, double dt) {
  PhysicsServiceImpl& s = *impl_;
  if (dt != s.dt) {
    s.dt = dt;
    for (const auto& b : s.bodies) b->appliedDrag = -1.0f;  // damping depends on the step
  }
  s.flush();
  // Nothing in these loops writes a pose, so the step's number names a pass that checks each
  // shared parent once (see Transform::worldVersion); nothing in them adds or removes a body.
  const std::uint64_t pass = s.steps + 1;
  for (PhysicsBody* b : s.movers) {
    if (b->rigidbody->isKinematic != (b->kind == PhysicsBody::Kind::Kinematic))
      s.switchKind(*b, b->rigidbody->isKinematic);
    s.syncIn(*b, pass);
    s.applySettings(*b);
  }
  // A static body nobody moved, most of a level, costs nothing: only what the world reports as
  // written (or under something written) is looked at.
  world.takeMovedPoses(s.moved);
  for (ObjectId id : s.moved)
    if (SceneObject* o = world.resolve(id)) s.syncMoved(*o, pass);
  s.flush();
  s.world.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
  ++s.steps;
  for (PhysicsBody* b : s.movers) s.syncOut(*b);
  s.collectEvents();
  s.deliverEvents(world);
}

// ---------------------------------------------------------------- for the vehicle kit

PhysicsBody* bodyOf(Rigidbody& rb) {
  PhysicsService* service = rb.object().world().services().physics;
  if (!service) return nullptr;
  service->flush();
  return rb.body_;
}

void attach(PhysicsBody& body, BodyAttachment& a) { body.attachments.push_back(&a); }

void detach(PhysicsBody& body, BodyAttachment& a) { std::erase(body.attachments, &a); }

// ---------------------------------------------------------------- scene fields

STUNTDRIVE_REFLECT(Rigidbody) {
  r.field("mass", &Rigidbody::mass);
  r.field("drag", &Rigidbody::drag);
  r.field("angularDrag", &Rigidbody::angularDrag);
  r.field("isKinematic", &Rigidbody::isKinematic);
  r.field("useGravity", &Rigidbody::useGravity);
  r.field("constraints", &Rigidbody::constraints);
  r.field("centerOfMass", &Rigidbody::centerOfMass);
}

namespace {
template <class C>
void colliderFields(ClassBuilder<C>& r) {
  r.field("isTrigger", &Collider::isTrigger);
  r.field("center", &Collider::center);
  r.field("friction", &Collider::friction);
  r.field("bounciness", &Collider::bounciness);
  r.field("grip", &Collider::grip);
}
}  // namespace

STUNTDRIVE_REFLECT(BoxCollider) {
  colliderFields(r);
  r.field("size", &BoxCollider::size);
}

STUNTDRIVE_REFLECT(SphereCollider) {
  colliderFields(r);
  r.field("radius", &SphereCollider::radius);
}

STUNTDRIVE_REFLECT(MeshCollider) {
  colliderFields(r);
  // The names a MeshRenderer's shape takes, so its value carries over; the car's own shapes
  // collide as the box or cylinder they fill.
  r.field("shape", &MeshCollider::shape)
      .names({{"box", 0},
              {"ramp", 1},
              {"cylinder", 2},
              {"sphere", 3},
              {"plane", 4},
              {"carBody", 0},
              {"carCabin", 0},
              {"wheel", 2},
              {"carBodyWedge", 0},
              {"carBodyBoxy", 0},
              {"carCabinFastback", 0},
              {"carCabinHatch", 0},
              {"bevelBox", 0}});
  r.field("size", &MeshCollider::size);
  r.unsetFieldsFrom("MeshRenderer", {"shape", "size"});
}

}  // namespace platform
