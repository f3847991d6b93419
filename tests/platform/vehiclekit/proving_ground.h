// SPDX-License-Identifier: MIT
// The proving ground with one of the garage's cars chosen (car 1 unless told), and a few helpers for driving it in tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/physics/rigidbody.h"
#include "platform/vehiclekit/car_controller.h"
#include "state/selection.h"
#include "tests/support/test_world.h"

namespace kittest {

struct ProvingGround {
  testing_support::TestWorld w;
  platform::SceneObject* car = nullptr;
  platform::CarController* controller = nullptr;

  explicit ProvingGround(int carNumber = 1) {
    MainMenuSelection::carNumber = carNumber;
    w.host().settings().touchPads = platform::TouchPads::On;  // the kit's pads are under test
    w.startFile("proving_ground.json");
    car = &w.at("Car" + std::to_string(carNumber));
    controller = car->getComponent<platform::CarController>();
  }
  // Puts the car at rest at a spot of the ground, facing +Z, and lets it settle.
  void placeAt(glm::vec3 p) {
    car->transform().setPosition(p);
    car->transform().setRotation(glm::quat(1, 0, 0, 0));
    w.frames(1);
    car->getComponent<platform::Rigidbody>()->setVelocity({0, 0, 0});
    w.seconds(1);
  }
  glm::vec3 pos() const { return car->transform().position(); }
};

}  // namespace kittest
