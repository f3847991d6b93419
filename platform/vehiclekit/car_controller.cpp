// SPDX-License-Identifier: MIT
// How CarController turns input into the engine force, brakes and steering of its raycast
// vehicle.
#include "platform/vehiclekit/car_controller.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/raycast_vehicle.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/vehiclekit/on_screen_controls.h"

namespace platform {

namespace {

// Driver input becomes wheel forces in two stages. onInput picks one source of control and stores
// drive_, brake_, steer_ and direction_; onFixedStep then turns those into engine force, brake
// impulse and steering angle for the raycast vehicle, and sets the lamps and smoke. The vehicle is
// built on demand in the fixed step and dropped when the component is disabled or destroyed, so
// the query methods have to cope without one. onUpdate only copies wheel poses to the models.
// Speeds are in km/h here, while the physics works in metres per second.
constexpr float kKmh = 3.6f;
// Below this the car counts as standing (km/h): brakes hold it, the brake control reverses.
constexpr float kStanding = 1.0f;
// The engine force fades out over the last few km/h below the speed limit.
constexpr float kLimitBand = 4.0f;
// Rolling resistance when nothing is pressed, as a share of full braking.
constexpr float kCoast = 0.03f;
// How long the brake control is held at a standstill before the car backs up (seconds).
constexpr float kReverseDelay = 0.25f;

}  // namespace

CarController::CarController() = default;
CarController::~CarController() = default;

// The slot belongs to the world, not to one car. The former hook is returned so that the caller
// can put it back or chain to it.
CarController::InputStepHook CarController::setInputStepHook(World& world, InputStepHook hook) {
  InputStepHook& slot = world.context<Hook>().step;
  InputStepHook old = std::move(slot);
  slot = std::move(hook);
  return old;
}

// Kept per world, so it holds each car there until it is called with false.
void CarController::holdControls(World& world, bool held) { world.context<Hook>().held = held; }

bool CarController::controlsHeld(World& world) { return world.context<Hook>().held; }

float CarController::torqueShare(float kmh) const {
  const float s = std::clamp(kmh / std::max(topSpeed, 1.0f), 0.0f, 1.0f);
  // Stopping at 0.99 keeps 1 - peak from being zero; a peak of 0 never reaches the division by
  // peak.
  const float peak = std::clamp(peakTorqueAt, 0.0f, 0.99f);
  if (s < peak) return launchTorque + (1.0f - launchTorque) * s / peak;
  return 1.0f + (torqueAtTop - 1.0f) * (s - peak) / (1.0f - peak);
}

Rigidbody* CarController::rigidbody() const { return object().getComponent<Rigidbody>(); }

bool CarController::hasVehicle() const { return vehicle_ && vehicle_->alive(); }

// These values stay in force, ahead of live keys and on-screen controls, until clearKeyboardInput.
// A negative throttle asks for reverse.
void CarController::setKeyboardInput(float throttle, float brake, float steer) {
  keyboardHeld_ = true;
  keyThrottle_ = std::clamp(throttle, -1.0f, 1.0f);
  keyBrake_ = std::clamp(brake, 0.0f, 1.0f);
  keySteer_ = std::clamp(steer, -1.0f, 1.0f);
}

void CarController::clearKeyboardInput() {
  keyboardHeld_ = false;
  keyThrottle_ = keyBrake_ = keySteer_ = 0.0f;
}

// Signed, unlike `speed`: negative while the car rolls backwards. readInput relies on that to tell
// braking from driving off.
float CarController::forwardSpeed() const {
  if (hasVehicle()) return glm::dot(vehicle_->velocity(), transform().forward()) * kKmh;
  const Rigidbody* rb = rigidbody();
  return rb ? glm::dot(rb->velocity(), transform().forward()) * kKmh : 0.0f;
}

int CarController::wheelsOnGround() const {
  if (!hasVehicle()) return 0;
  int n = 0;
  for (int i = 0; i < vehicle_->wheelCount(); ++i) n += vehicle_->inContact(i) ? 1 : 0;
  return n;
}

// The worst touching wheel counts: skid values of 1, 0.9 and 0.6 give 0.4. In the air the result
// is 0.
float CarController::tyreSlip() const {
  if (!hasVehicle()) return 0.0f;
  float slip = 0.0f;
  for (int i = 0; i < vehicle_->wheelCount(); ++i)
    if (vehicle_->inContact(i)) slip = std::max(slip, 1.0f - vehicle_->skid(i));
  return slip;
}

// The share of touching wheels whose grip is below 1, so two out of four give 0.5; with no wheel
// down it is 0.
float CarController::roughGround() const {
  if (!hasVehicle()) return 0.0f;
  int on = 0, rough = 0;
  for (int i = 0; i < vehicle_->wheelCount(); ++i)
    if (vehicle_->inContact(i)) ++on, rough += vehicle_->grip(i) < 1.0f ? 1 : 0;
  return on ? static_cast<float>(rough) / static_cast<float>(on) : 0.0f;
}

void CarController::dropVehicle() { vehicle_.reset(); }

// Keeps the present vehicle while it still rides this body and otherwise builds a new one. The
// suspension and wheel layout fields are read only during a build, so changing them doesn't affect
// a vehicle that already exists.
bool CarController::ensureVehicle() {
  Rigidbody* rb = rigidbody();
  if (!rb || !world().services().physics || !RaycastVehicle::canRide(*rb)) {
    dropVehicle();
    return false;
  }
  if (vehicle_ && vehicle_->rides(*rb)) return true;
  dropVehicle();
  RaycastVehicle::Tuning tuning;
  tuning.suspensionStiffness = suspensionStiffness;
  tuning.suspensionDamping = suspensionRelaxation;
  tuning.suspensionCompression = suspensionCompression;
  tuning.frictionSlip = frictionSlip;
  // Metres to centimetres, with 80% of the rest length allowed as travel: 0.3 m gives 24 cm.
  tuning.maxSuspensionTravelCm = suspensionRestLength * 100.0f * 0.8f;
  tuning.maxSuspensionForce = 1e6f;
  const glm::vec3 scale = transform().localScale();
  // The order front left, front right, rear left, rear right is relied on elsewhere: steering uses
  // wheels 0 and 1, the handbrake 2 and 3, and placeWheels pairs the models by the same index.
  const float corners[4][2] = {{-halfTrack, frontAxle},
                               {halfTrack, frontAxle},
                               {-halfTrack, rearAxle},
                               {halfTrack, rearAxle}};
  std::vector<RaycastVehicle::Wheel> wheels;
  for (int i = 0; i < 4; ++i)
    wheels.push_back({glm::vec3(corners[i][0], wheelHeight, corners[i][1]) * scale,
                      suspensionRestLength, wheelRadius, i < 2, rollInfluence});
  vehicle_ = RaycastVehicle::build(*rb, tuning, wheels);
  return vehicle_ != nullptr;
}

// Sources are tried in a fixed order: held controls, then keyboard, then on-screen buttons, and
// with none of them the car coasts. direction_ carries over between frames, because the same
// control means brake or drive depending on it.
void CarController::readInput() {
  const float dt = static_cast<float>(world().time().deltaTime);
  const InputState* keys = world().services().input;
  // The handbrake key isn't counted, so it can be combined with the on-screen controls.
  const bool keysUsed =
      keys && (keys->throttle != 0.0f || keys->brake != 0.0f || keys->steer != 0.0f);
  DrivingButtons* pad = DrivingButtons::active(world());
  const float along = forwardSpeed();
  float drive = 0.0f, brake = 0.0f;
  onScreen_ = false;
  handbrake_ = keys && keys->held(Key::Handbrake);
  // Drive and brake stay 0, so a held car rolls out rather than stopping dead; brakeInput still
  // acts in the fixed step.
  if (controlsHeld(world())) {
    handbrake_ = false;
    steer_ = 0.0f;
    reverseHold_ = 0.0f;
  } else if (keyboardHeld_ || keysUsed) {
    const float throttle = keyboardHeld_ ? keyThrottle_ : keys->throttle;
    brake = keyboardHeld_ ? keyBrake_ : keys->brake;
    steer_ = keyboardHeld_ ? keySteer_ : keys->steer;
    // Throttle against the motion brakes first: reversing at 20 km/h, a throttle of 0.8 gives
    // brake 0.8, and once the car is no faster than 1 km/h backwards it switches to Forward with
    // drive 0.8.
    if (throttle > 0.0f) {
      if (direction_ == Direction::Reverse && along < -kStanding)
        brake = std::max(brake, throttle);
      else
        direction_ = Direction::Forward, drive = throttle;
    } else if (throttle < 0.0f) {
      if (direction_ == Direction::Forward && along > kStanding)
        brake = std::max(brake, -throttle);
      else
        direction_ = Direction::Reverse, drive = -throttle;
    }
    reverseHold_ = 0.0f;
  } else if (pad) {
    onScreen_ = true;
    const float gas = pad->throttle();
    const bool brakeHeld = pad->brakeHeld();
    steer_ = pad->steer();
    if (direction_ == Direction::Forward) {
      drive = gas;
      // The brake control stops the car, and held at a standstill it backs up.
      if (brakeHeld && along > kStanding) brake = 1.0f;
      // Letting go of the brake or moving faster than kStanding restarts the count, so only an
      // unbroken hold of 0.25 s, about 15 frames at 60 per second, selects reverse.
      reverseHold_ = brakeHeld && along <= kStanding ? reverseHold_ + dt : 0.0f;
      if (reverseHold_ >= kReverseDelay)
        direction_ = Direction::Reverse, reverseHold_ = 0.0f;
      else if (brakeHeld)
        brake = 1.0f;
    } else {
      // In reverse the roles swap: the brake control drives backwards, and gas brakes until the
      // car nearly stands, then selects Forward.
      drive = brakeHeld ? 1.0f : 0.0f;
      if (gas > 0.0f) {
        if (along < -kStanding)
          brake = std::max(brake, gas), drive = 0.0f;
        else
          direction_ = Direction::Forward, drive = gas;
      }
    }
  } else {
    steer_ = 0.0f;
  }
  drive_ = drive;
  brake_ = brake;
  // Comes last so that the hook sees this frame's finished values. It runs only when the on-screen
  // controls were the source.
  if (onScreen_) {
    if (const InputStepHook& hook = world().context<Hook>().step) hook(*this);
  }
}

void CarController::onInput() { readInput(); }

void CarController::onUpdate() {
  if (world().drawn()) placeWheels();
}

void CarController::onFixedStep() {
  Rigidbody* rb = rigidbody();
  // Without a vehicle only `speed` is kept up to date, from the body if there is one.
  if (!ensureVehicle()) {
    if (rb) speed = glm::length(rb->velocity()) * kKmh;
    return;
  }
  RaycastVehicle& v = *vehicle_;
  const float dt = static_cast<float>(world().time().fixedDeltaTime);
  const glm::vec3 velocity = vehicle_->velocity();
  speed = glm::length(velocity) * kKmh;
  const float mass = std::max(rb->mass, 1.0f);
  // What gravity adds to the speed down a slope before what is set here acts: `speed` was read
  // inside the last step, and the wheels push after gravity in the next one (km/h).
  const float fall =
      speed > kStanding
          ? std::max(0.0f, glm::dot(v.gravity(), velocity) * kKmh / speed) * 2.0f * dt * kKmh
          : 0.0f;

  // brakeInput runs from 0 to 10000, so 5000 is half braking; the stronger of the two requests
  // wins.
  float brake = std::max(brake_, std::clamp(brakeInput / 10000.0f, 0.0f, 1.0f));
  const float limit = direction_ == Direction::Forward ? topSpeed : reverseTopSpeed;
  const bool driven = brake <= 0.0f && drive_ > 0.0f;
  float force = 0.0f;
  if (driven) {
    // Torque over radius gives force, faded near the limit: with a limit of 100, 98 km/h leaves
    // half and 100 leaves none.
    force = drive_ * engineTorque * torqueShare(speed) / wheelRadius *
            std::clamp((limit - speed) / kLimitBand, 0.0f, 1.0f);
    // Never past the limit: trim what this step would add beyond it, gravity's share included.
    const float gain = force / mass * dt * kKmh;
    // With limit 100, speed 99.5, fall 0.2 and gain 0.6, only 0.3 km/h is left, so the force is
    // halved.
    if (gain > 0.0f && speed + fall + gain > limit)
      force *= std::max(0.0f, (limit - speed - fall) / gain);
    // The sign comes last because the limit arithmetic above works on magnitudes.
    if (direction_ == Direction::Reverse) force = -force;
  }
  // Below 1 km/h full braking keeps the car from creeping on a slope. This also covers a driven
  // car whose force was trimmed to zero, which then gets the rolling resistance.
  if (brake <= 0.0f && force == 0.0f) brake = speed < kStanding ? 1.0f : kCoast;
  const float lockImpulse = brakeTorque / wheelRadius * dt;
  float brakeImpulse = brake * brakeTorque / wheelRadius * dt;
  // Down a long slope gravity alone would carry a driven car past the limit: the wheels on the
  // ground brake off what this step would add beyond it.
  if (driven && force == 0.0f && speed + fall > limit) {
    // The impulse that removes the surplus, shared by the touching wheels and capped at full
    // braking: 1000 kg at 0.72 km/h over is 200, or 50 for each of four wheels.
    const float excess = mass * (speed + fall - limit) / kKmh;
    brakeImpulse =
        std::max(brakeImpulse,
                 std::min(lockImpulse, excess / static_cast<float>(std::max(1, wheelsOnGround()))));
  }
  for (int i = 0; i < 4; ++i) {
    // The handbrake locks the rear wheels, which then take no engine force (the vehicle ignores
    // the brake of a driven wheel).
    const bool locked = handbrake_ && i >= 2;
    // The force is split in four before the lock is applied, so with the handbrake on the front
    // pair keeps its half and the rear half is lost.
    v.setEngineForce(i, locked ? 0.0f : force / 4.0f);
    v.setBrake(i, locked ? lockImpulse : force != 0.0f ? 0.0f : brakeImpulse);
  }

  const float t = std::clamp(speed / std::max(topSpeed, 1.0f), 0.0f, 1.0f);
  // Steering lock narrows with speed: 30 degrees at rest and 10 at top speed give 20 at half of
  // it.
  const float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * t;
  const float step = steerRate * dt;
  // steerNow_ chases the input by at most steerRate per second, so the wheels don't snap over. At
  // rate 4 and a 0.02 s step it moves 0.08 at a time.
  steerNow_ += std::clamp(steer_ - steerNow_, -step, step);
  const float angle = glm::radians(steerNow_ * lock);  // positive turns towards transform().right()
  v.setSteering(0, angle);
  v.setSteering(1, angle);

  // The driver's brake, not the hold at a standstill.
  const bool braking = brake_ > 0.05f || brakeInput > 500.0f || handbrake_;
  if (MeshRenderer* lamps = brakeLights.get()) lamps->emission = braking ? brakeGlow : tailGlow;
  if (ParticleEmitter* smoke = tyreSmoke.get()) {
    bool skidding = false;
    for (int i = 0; i < v.wheelCount(); ++i)
      if (v.inContact(i) && v.skid(i) < 0.7f) skidding = true;
    smoke->emitting = speed > 8.0f && (skidding || (handbrake_ && wheelsOnGround() > 0));
  }
}

void CarController::placeWheels() {
  if (!hasVehicle()) return;
  RaycastVehicle& v = *vehicle_;
  // Same order as the corners in ensureVehicle.
  const Handle<SceneObject>* wheels[4] = {&wheelFL, &wheelFR, &wheelRL, &wheelRR};
  const glm::mat4 toCar = glm::inverse(transform().worldMatrix());
  for (int i = 0; i < 4; ++i) {
    SceneObject* w = wheels[i]->get();
    if (!w) continue;
    const RaycastVehicle::Pose t = v.wheelPose(i);
    const glm::vec3 p = glm::vec3(toCar * glm::vec4(t.position, 1.0f));
    const glm::quat q = glm::inverse(transform().rotation()) * t.rotation;
    // The pose was worked out relative to the car, so it is a valid local pose only for a direct
    // child; other models are left where they are.
    if (w->parent() == &object()) {
      w->transform().setLocalPosition(p);
      w->transform().setLocalRotation(glm::normalize(q));
    }
  }
}

// Enabling the car again builds a fresh vehicle at the next fixed step, with the tuning as it is
// then.
void CarController::onDisable() { dropVehicle(); }
void CarController::onDestroy() { dropVehicle(); }

// Speed, torque, brake and steering fields are read each fixed step and act at once; suspension
// and axle fields wait for a rebuild. wheelRadius does both: the force sums follow it at once, the
// built wheels don't.
STUNTDRIVE_REFLECT(CarController) {
  r.field("topSpeed", &CarController::topSpeed);
  r.field("speed", &CarController::speed);
  r.field("engineTorque", &CarController::engineTorque);
  r.field("launchTorque", &CarController::launchTorque);
  r.field("peakTorqueAt", &CarController::peakTorqueAt);
  r.field("torqueAtTop", &CarController::torqueAtTop);
  r.field("brakeInput", &CarController::brakeInput);
  r.field("reverseTopSpeed", &CarController::reverseTopSpeed);
  r.field("brakeTorque", &CarController::brakeTorque);
  r.field("maxSteerAngle", &CarController::maxSteerAngle);
  r.field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle);
  r.field("steerRate", &CarController::steerRate);
  r.field("wheelRadius", &CarController::wheelRadius);
  r.field("halfTrack", &CarController::halfTrack);
  r.field("frontAxle", &CarController::frontAxle);
  r.field("rearAxle", &CarController::rearAxle);
  r.field("wheelHeight", &CarController::wheelHeight);
  r.field("suspensionRestLength", &CarController::suspensionRestLength);
  r.field("suspensionStiffness", &CarController::suspensionStiffness);
  r.field("suspensionRelaxation", &CarController::suspensionRelaxation);
  r.field("suspensionCompression", &CarController::suspensionCompression);
  r.field("frictionSlip", &CarController::frictionSlip);
  r.field("rollInfluence", &CarController::rollInfluence);
  r.field("wheelFL", &CarController::wheelFL);
  r.field("wheelFR", &CarController::wheelFR);
  r.field("wheelRL", &CarController::wheelRL);
  r.field("wheelRR", &CarController::wheelRR);
  r.field("tyreSmoke", &CarController::tyreSmoke);
  r.field("brakeLights", &CarController::brakeLights);
  r.field("brakeGlow", &CarController::brakeGlow);
  r.field("tailGlow", &CarController::tailGlow);
}

}  // namespace platform
