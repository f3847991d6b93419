// SPDX-License-Identifier: MIT
// Keeps its object at an offset from a target and turned towards it (or turned like it).
// The offset is a point in the target's own frame (Self) or a fixed world displacement (World).
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/behaviour.h"

class TransformFollower : public platform::Behaviour {
 public:
  enum class Space { World = 0, Self = 1 };
  platform::Handle<platform::SceneObject> target;
  glm::vec3 offsetPosition{0.0f};
  Space offsetPositionSpace = Space::Self;
  bool lookAt = true;

  void Refresh();

 protected:
  void onUpdate() override { Refresh(); }
};
