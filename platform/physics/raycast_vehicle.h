// SPDX-License-Identifier: MIT
// A raycast vehicle on a rigid body's dynamic body: wheels whose rays stand the body on what is
// solid below them, each driven by its engine force, brake and steering angle. The vehicle
// kit's car controller drives one; the physics library keeps how it is done.
//
// The vehicle lets go by itself when its body leaves the world (its object switched off, its
// colliders rebuilt): `alive` then turns false, and `rides` says whether it still stands on the
// body its rigid body has now, so the driver knows when to build a new one.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

namespace platform {

class Rigidbody;

class RaycastVehicle {
 public:
  struct Tuning {
    float suspensionStiffness = 25.0f;  // per unit of body mass
    float suspensionDamping = 3.0f;     // while the spring stretches
    float suspensionCompression = 4.0f;
    float frictionSlip = 1.6f;
    float maxSuspensionTravelCm = 24.0f;
    float maxSuspensionForce = 1e6f;
  };
  struct Wheel {
    glm::vec3 at{0.0f};  // where its suspension is fixed, in the object's frame (scaled)
    float restLength = 0.3f;
    float radius = 0.36f;
    bool front = false;  // steered
    float rollInfluence = 0.1f;
  };
  struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  // Whether the rigid body has a dynamic body in the world now (one pending is built now).
  static bool canRide(Rigidbody& rigidbody);
  // A vehicle on that body, its wheels in this order; nullptr when canRide is false.
  static std::unique_ptr<RaycastVehicle> build(Rigidbody& rigidbody, const Tuning& tuning,
                                               const std::vector<Wheel>& wheels);
  ~RaycastVehicle();
  RaycastVehicle(const RaycastVehicle&) = delete;
  RaycastVehicle& operator=(const RaycastVehicle&) = delete;

  // Still in the world on the body it was built on.
  bool alive() const;
  // Alive, and that body is still the rigid body's (not rebuilt, not made kinematic).
  bool rides(Rigidbody& rigidbody) const;

  // The chassis velocity (m/s) as the last step found it after moving the body and before the
  // wheels pushed it: the suspension's impulse comes after the move, so a car at rest would
  // otherwise show the speed of one step of gravity.
  glm::vec3 velocity() const;
  glm::vec3 gravity() const;  // the world's, m/s²

  int wheelCount() const;
  // What the last step found under wheel i.
  bool inContact(int i) const;
  float skid(int i) const;  // the tyre's grip share: 1 rolling, towards 0 as it slides
  float grip(int i) const;  // the grip of the surface under it (Collider::grip; 1 in the air)
  // For the next step, per wheel: engine force (N), brake (an impulse), steering (radians).
  void setEngineForce(int i, float force);
  void setBrake(int i, float impulse);
  void setSteering(int i, float radians);
  // Wheel i's world pose for drawing now; what the last step found under it is kept.
  Pose wheelPose(int i);

 private:
  struct Impl;
  explicit RaycastVehicle(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
