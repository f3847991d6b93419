// SPDX-License-Identifier: MIT
// A prop that turns by rotateSpeed degrees every frame about one of its own axes: the first of
// X, Y, Z whose flag is set; with no flag set it stays still.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/behaviour.h"

class RotateCheckpoint : public platform::Behaviour {
 public:
  float rotateSpeed = 2.0f;
  bool rotateX = false;
  bool rotateY = false;
  bool rotateZ = false;

  void rotateMethod();

 protected:
  void onUpdate() override { rotateMethod(); }

 private:
  glm::quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
  float turnSpeed_ = 0.0f;
  glm::vec3 turnAxis_{0.0f};  // none yet: the first frame makes the turn
};
