// SPDX-License-Identifier: MIT
// The HUD's speedometer: shows the speed of the car the chase camera follows, in whole km/h, and
// fills a gauge in proportion to it. The game binds the camera to the driven car, so the HUD
// needs no reference to whichever of the car slots is in use.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehiclekit/chase_camera.h"

namespace platform {

class Speedometer : public Component {
 public:
  Handle<ChaseCamera> camera;
  Handle<Text> readout;      // the number, e.g. "87"
  Handle<Image> gauge;       // optional; filled speed / fullScale
  float fullScale = 240.0f;  // km/h at a full gauge (the nitro's top speed)

 protected:
  // Late: after the frame's physics and the car's own speed update, so the number drawn is this
  // frame's.
  void onLateUpdate() override;

 private:
  // What was last written, and where: the number is formatted only when it changes.
  const Text* wroteTo_ = nullptr;
  long wrote_ = 0;
};

}  // namespace platform
