// SPDX-License-Identifier: MIT
// The view cycle: camNo names the view the next press shows.
#include "level/camera_change.h"

#include "platform/engine/log.h"
#include "platform/engine/reflection.h"

namespace {
// One press switches four camera objects so that the chosen one is on and the rest off, skipping
// empty handles, and then moves the number on.
void show(const platform::Handle<platform::SceneObject>& o, bool on) {
  if (platform::SceneObject* s = o.get()) s->setActive(on);
}
}  // namespace

void CameraChange::CamChangeMethod() {
  log().line("Change Camera");
  if (camNo < 1 || camNo > 4) return;
  show(cam1, camNo == 1);
  show(cam2, camNo == 2);
  show(cam3, camNo == 3);
  show(mainCam, camNo == 4);
  // With camNo at 3, a press shows cam3 and leaves 4; the next shows mainCam and wraps to 1.
  camNo = camNo == 4 ? 1 : camNo + 1;
}

STUNTDRIVE_REFLECT(CameraChange) {
  r.field("cam1", &CameraChange::cam1);
  r.field("cam2", &CameraChange::cam2);
  r.field("cam3", &CameraChange::cam3);
  r.field("mainCam", &CameraChange::mainCam);
  r.field("camNo", &CameraChange::camNo);
  r.operation("CamChangeMethod", &CameraChange::CamChangeMethod);
}
