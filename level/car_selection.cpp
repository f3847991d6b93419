// SPDX-License-Identifier: MIT
// Car activation, nitro, brake feedback and the drag rule the kit's car controller applies.
//
// With no car bound (carNumber outside 1..6) the nitro and brake operations do nothing: there
// is no controller to write to.
#include "level/car_selection.h"

#include "level/camera_change.h"
#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehiclekit/engine_sound.h"
#include "state/selection.h"

using platform::CarController;

namespace {

// The menu's car number picks one of six car objects, and its controller is bound to the chase
// camera and to myCar, which the brake and nitro handlers need. The button flags take another
// path: the press and release handlers only store them, and a hook registered at wake turns them
// into rigidbody drag when the kit reads input. That hook reaches the flags through Instance,
// which onStart sets, and leaves drag alone while the handle is empty. Braking and nitro also
// change the camera's field of view, and their release handlers put fixed figures back.
const glm::vec4 kLightOff{0.5f, 0.5f, 0.5f, 1.0f};
const glm::vec4 kLightOn{1.0f, 1.0f, 1.0f, 1.0f};

void setLight(CarSelection& s, const glm::vec4& c) {
  if (platform::Material* m = s.car1_Blight.get()) m->setColor("_Color", c);
}

// The kit's input step calls this for every car while it reads the on-screen controls.
void applyDragRule(CarController& car) {
  const CarSelection* s = CarSelection::Instance.get();
  if (!s) return;
  float drag;
  // When no row matches, the body keeps the drag it had, so an earlier 3.5 or 0.05 stays in force
  // until another row applies.
  if (!CarSelection::dragFor(*s, car.direction(), car.speed, drag)) return;
  if (platform::Rigidbody* body = car.rigidbody()) body->drag = drag;
}

}  // namespace

// Rows are tried in order and the first match wins, so their order matters. In a started game,
// braking at speed 30 gives 3.5 while the direction is Forward and 0.05 otherwise. Braking at
// speed 0.05 in another direction matches nothing: the result is false and drag is left unwritten,
// so a caller must test the result before reading it.
bool CarSelection::dragFor(const CarSelection& s, CarController::Direction direction, float speed,
                           float& drag) {
  const bool forward = direction == CarController::Direction::Forward;
  if (s.isBrakePress && forward) return drag = 3.5f, true;
  if (!s.isGameStarted) return drag = 3.5f, true;
  if (s.isBrakePress && speed > 0.1f) return drag = 0.05f, true;
  if (s.isRaceBtnPress && !s.isBrakePress && !forward) return drag = 3.5f, true;
  if (s.isRaceBtnPress && !s.isBrakePress && forward) return drag = 0.05f, true;
  return false;
}

void CarSelection::onWake() { CarController::setInputStepHook(world(), &applyDragRule); }

void CarSelection::onStart() {
  isGameStarted = true;
  Instance = this;
  setLight(*this, kLightOff);
  CarSelect();
}

void CarSelection::CarSelect() {
  const int n = MainMenuSelection::carNumber;
  if (n < 1 || n > 6) return;
  platform::Handle<platform::SceneObject>* slots[] = {&car1, &car2, &car3, &car4, &car5, &car6};
  // The other cars go off before the chosen one comes on, so the switch does not leave two running
  // together. Empty slots are skipped.
  for (int i = 0; i < 6; ++i)
    if (platform::SceneObject* o = slots[i]->get(); o && i != n - 1) o->setActive(false);
  platform::SceneObject* chosen = slots[n - 1]->get();
  if (!chosen) return;
  chosen->setActive(true);
  // Each car number has an engine voice of its own.
  if (auto* sound = chosen->getComponent<platform::EngineSound>()) sound->character = n;
  CarController* controller = chosen->getComponent<CarController>();
  if (platform::ChaseCamera* cam = myCam.get()) cam->playerCar = controller;
  // A chosen object without a car controller stores null here, and the brake and nitro handlers
  // then return early.
  myCar = controller;
}

void CarSelection::RacePressFun() { isRaceBtnPress = true; }
void CarSelection::RaceReleaseFun() { isRaceBtnPress = false; }
void CarSelection::brakePressFun() { isBrakePress = true; }
void CarSelection::brakeReleaseFun() { isBrakePress = false; }

void CarSelection::BrakesApplied() {
  CarController* car = myCar.get();
  if (!car) return;
  // The view widens only above 50; at 50 or below the brake light still comes on.
  if (car->speed > 50.0f) {
    if (platform::ChaseCamera* cam = myCam.get()) {
      cam->maxFov = 73.0f;
      cam->minFov = 65.0f;
    }
  }
  log().line("Brakes Are Applied");
  setLight(*this, kLightOn);
}

void CarSelection::BrakesbtnRelease() {
  if (!myCar) return;
  // There is no speed test on release, so the view goes to these figures even after a slow press
  // that never widened it.
  if (platform::ChaseCamera* cam = myCam.get()) {
    cam->maxFov = 70.0f;
    cam->minFov = 50.0f;
  }
  log().line("Brakes Are Rleased");
  setLight(*this, kLightOff);
}

void CarSelection::NitroSpeed_Down() {
  CarController* car = myCar.get();
  if (!car) return;
  // The values held before the press are not kept: NitroSpeed_Up writes its own fixed numbers, so
  // a car tuned differently does not get its earlier settings back.
  car->topSpeed = 240.0f;
  car->speed = 220.0f;
  car->engineTorque = 6000.0f;
  if (platform::ChaseCamera* cam = myCam.get()) {
    cam->maxFov = 90.0f;
    cam->minFov = 80.0f;
  }
  if (platform::SceneObject* fx = ParticalEffect.get()) fx->setActive(true);
}

void CarSelection::NitroSpeed_Up() {
  CarController* car = myCar.get();
  if (!car) return;
  car->topSpeed = 100.0f;
  car->speed = 100.0f;
  car->engineTorque = 2000.0f;
  if (platform::ChaseCamera* cam = myCam.get()) {
    cam->maxFov = 70.0f;
    cam->minFov = 50.0f;
  }
  if (platform::SceneObject* fx = ParticalEffect.get()) fx->setActive(false);
}

void CarSelection::CamChange() {
  const int n = MainMenuSelection::carNumber;
  if (n < 1 || n > 6) return;
  const platform::Handle<CameraChange>* cams[] = {&Cams_1, &Cams_2, &Cams_3,
                                                  &Cams_4, &Cams_5, &Cams_6};
  // The array follows the same order as the car slots, so car 3 uses Cams_3, and each CameraChange
  // keeps its own place in the cycle.
  if (CameraChange* c = cams[n - 1]->get()) c->CamChangeMethod();
}

STUNTDRIVE_REFLECT(CarSelection) {
  r.field("car1", &CarSelection::car1);
  r.field("car2", &CarSelection::car2);
  r.field("car3", &CarSelection::car3);
  r.field("car4", &CarSelection::car4);
  r.field("car5", &CarSelection::car5);
  r.field("car6", &CarSelection::car6);
  r.field("myCam", &CarSelection::myCam);
  r.field("Cams_1", &CarSelection::Cams_1);
  r.field("Cams_2", &CarSelection::Cams_2);
  r.field("Cams_3", &CarSelection::Cams_3);
  r.field("Cams_4", &CarSelection::Cams_4);
  r.field("Cams_5", &CarSelection::Cams_5);
  r.field("Cams_6", &CarSelection::Cams_6);
  r.field("myCar", &CarSelection::myCar);
  r.field("ParticalEffect", &CarSelection::ParticalEffect);
  r.field("car1_Blight", &CarSelection::car1_Blight);
  r.field("isGameStarted", &CarSelection::isGameStarted);
  r.field("isBrakePress", &CarSelection::isBrakePress);
  r.field("isRaceBtnPress", &CarSelection::isRaceBtnPress);
  r.operation("CarSelect", &CarSelection::CarSelect);
  r.operation("RacePressFun", &CarSelection::RacePressFun);
  r.operation("RaceReleaseFun", &CarSelection::RaceReleaseFun);
  r.operation("brakePressFun", &CarSelection::brakePressFun);
  r.operation("brakeReleaseFun", &CarSelection::brakeReleaseFun);
  r.operation("BrakesApplied", &CarSelection::BrakesApplied);
  r.operation("BrakesbtnRelease", &CarSelection::BrakesbtnRelease);
  // Autopilot finds the on-screen nitro button by this exact string; if the two differ, its nitro
  // request finds no button and does nothing.
  r.operation("NitroSpeed_Down", &CarSelection::NitroSpeed_Down);
  r.operation("NitroSpeed_Up", &CarSelection::NitroSpeed_Up);
  r.operation("CamChange", &CarSelection::CamChange);
}
