// SPDX-License-Identifier: MIT
// Cycles one car's views: three extra cameras, then back to the chase view.
#pragma once

#include <cstdint>

#include "platform/engine/behaviour.h"

class CameraChange : public platform::Behaviour {
 public:
  platform::Handle<platform::SceneObject> cam1, cam2, cam3;
  platform::Handle<platform::SceneObject> mainCam;
  std::int32_t camNo = 1;

  void CamChangeMethod();

 protected:
  void onStart() override { camNo = 1; }
};
