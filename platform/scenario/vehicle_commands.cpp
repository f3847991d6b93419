// SPDX-License-Identifier: MIT
// Scenario commands for the vehicle kit: driving a car, checking its speed, and holding the
// kit's own on-screen controls (the UI buttons have press/release; these are the kit's pads).
#include <cstdint>
#include <string>

#include "platform/host/game_host.h"
#include "platform/scenario/scenario.h"
#include "platform/scenario/scenario_support.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/vehiclekit/on_screen_controls.h"

namespace platform {

namespace {

using R = CommandResult;

template <class T>
T* componentAt(GameHost& h, const std::string& path, const char* what, R& r) {
  PathTarget t;
  if (!target(h, path, t, r)) return nullptr;
  T* c = t.component ? dynamic_cast<T*>(t.component) : nullptr;
  if (!c) c = t.object->getComponent<T>();
  if (!c) r = R::failed(path + " to carry a " + what, "none");
  return c;
}

R drive(GameHost& h, ScenarioState&, const CommandArgs& a) {
  double throttle, brake, steer;
  if (!parseNumber(a.words[1], throttle) || !parseNumber(a.words[2], brake) ||
      !parseNumber(a.words[3], steer))
    return R::invalid("drive PATH THROTTLE BRAKE STEER takes three numbers");
  if (throttle < -1 || throttle > 1 || brake < 0 || brake > 1 || steer < -1 || steer > 1)
    return R::invalid("throttle is 0..1 (below 0 reverses), brake 0..1, steer -1..1");
  R r;
  auto* car = componentAt<CarController>(h, a.words[0], "CarController", r);
  if (!car) return r;
  car->setKeyboardInput(static_cast<float>(throttle), static_cast<float>(brake),
                        static_cast<float>(steer));
  return R::ok();
}

R expectSpeed(GameHost& h, ScenarioState&, const CommandArgs& a) {
  double lo, hi;
  if (!parseNumber(a.words[1], lo) || !parseNumber(a.words[2], hi))
    return R::invalid("expect speed PATH MIN MAX takes two numbers (km/h)");
  R r;
  auto* car = componentAt<CarController>(h, a.words[0], "CarController", r);
  if (!car) return r;
  if (car->speed < lo || car->speed > hi)
    return R::failed("speed of " + a.words[0] + " in [" + a.words[1] + ", " + a.words[2] + "] km/h",
                     formatNumber(car->speed) + " km/h");
  return R::ok();
}

R touch(GameHost& h, ScenarioState&, const CommandArgs& a) {
  if (a.words[1] != "down" && a.words[1] != "up") return R::invalid("touch PATH down|up");
  R r;
  auto* b = componentAt<ButtonControl>(h, a.words[0], "ButtonControl", r);
  if (!b) return r;
  b->pressed = a.words[1] == "down";
  if (b->pressed) h.input().touchSeen = true;  // a scripted touch, as a finger's would
  return R::ok();
}

R wheel(GameHost& h, ScenarioState&, const CommandArgs& a) {
  double v;
  if (!parseNumber(a.words[1], v) || v < -1 || v > 1)
    return R::invalid("wheel PATH INPUT takes a number from -1 to 1, or \"release\"");
  R r;
  auto* w = componentAt<SteeringWheel>(h, a.words[0], "SteeringWheel", r);
  if (!w) return r;
  w->pressed = true;
  w->input = static_cast<float>(v);
  return R::ok();
}

R wheelRelease(GameHost& h, ScenarioState&, const CommandArgs& a) {
  R r;
  auto* w = componentAt<SteeringWheel>(h, a.words[0], "SteeringWheel", r);
  if (!w) return r;
  w->pressed = false;
  return R::ok();
}

// One line of the desktop settings file, as a person would write it, over the run's settings.
R setting(GameHost& h, ScenarioState&, const CommandArgs& a) {
  DesktopSettings s;
  std::string why;
  if (!DesktopSettings::parse(h.settings().format() + a.words[0] + " = " + a.words[1] + "\n", s,
                              why))
    return R::invalid("setting NAME VALUE: " + why);
  h.settings() = s;
  return R::ok();
}

}  // namespace

void addVehicleCommands(CommandTable& t) {
  t.add({"drive", 4, 4, drive});
  t.add({"expect speed", 3, 3, expectSpeed});
  // touch PATH down|up: hold or let go of the kit's on-screen button control on PATH.
  t.add({"touch", 2, 2, touch});
  // wheel PATH INPUT: hold the kit's steering wheel at INPUT (-1..1); wheel release PATH lets go.
  t.add({"wheel", 2, 2, wheel});
  t.add({"wheel release", 1, 1, wheelRelease});
  // setting NAME VALUE: a settings-file line ("setting touchpads on") for the rest of the run.
  t.add({"setting", 2, 2, setting});
}

}  // namespace platform
