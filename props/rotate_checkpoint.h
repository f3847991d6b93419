// A prop that turns by rotateSpeed degrees every frame about one of its own axes: the first of
// X, Y, Z whose flag is set; with no flag set it stays still.
#pragma once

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
};
