// SPDX-License-Identifier: MIT
// Rewrites the line only when another car is chosen.
#include "frontend/garage_figures.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/reflection.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/vehiclekit/car_figures.h"
#include "state/selection.h"

// Turns the chosen car number into one line of figures, worked out from that car's controller and
// rigid body. onEnable sets shown_ back to -1, so showing the garage again rewrites the line.
void GarageFigures::onUpdate() {
  const int n = MainMenuSelection::carNumber;
  if (n == shown_) return;
  // Stored before the checks below, so a missing label or car is not looked up again every frame.
  shown_ = n;
  auto* readout = object().getComponent<platform::Text>();
  if (!readout) return;
  const std::size_t i = static_cast<std::size_t>(n - 1);
  // n >= 1 is tested first because for n = 0 the index i wraps to a huge value.
  const platform::SceneObject* car = n >= 1 && i < cars.size() ? cars[i].get() : nullptr;
  const auto* controller = car ? car->getComponent<platform::CarController>() : nullptr;
  const auto* body = car ? car->getComponent<platform::Rigidbody>() : nullptr;
  if (!controller || !body) {
    readout->text = "";
    return;
  }
  const platform::CarFigures f = platform::carFigures(*controller, body->mass, body->drag);
  char line[96];
  std::snprintf(line, sizeof line, "TOP %.0f km/h    0-80 km/h %.1f s    GRIP %.2f",
                std::round(f.topSpeed), f.zeroTo80, f.grip);
  readout->text = line;
}

STUNTDRIVE_REFLECT(GarageFigures) { r.field("cars", &GarageFigures::cars); }
