// The control-scheme switch between touch buttons ("control" = 0) and the
// steering wheel (1).
#include "level/game_play.h"

#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "platform/vehiclekit/mobile_controller.h"
#include "state/save_keys.h"

namespace {
void show(const platform::Handle<platform::SceneObject>& o, bool on) {
  if (platform::SceneObject* s = o.get()) s->setActive(on);
}
}  // namespace

void GamePlay::ChangeControl() {
  using platform::MobileController;
  using platform::MobileControllerSetting;
  if (save().get(keys::control) != 0) {
    save().set(keys::control, 0);
    if (platform::DrivingButtons* b = obj.get()) b->gasButton = nos1;
    MobileControllerSetting::mode = MobileController::TouchButtons;
    show(SteerBtn, true);
    show(TouchBtn, false);
  } else {
    log().line("Switch Control");
    save().set(keys::control, 1);
    if (platform::DrivingButtons* b = obj.get()) b->gasButton = nos2;
    MobileControllerSetting::mode = MobileController::SteeringWheel;
    show(SteerBtn, false);
    show(TouchBtn, true);
  }
}

STUNTDRIVE_REFLECT(GamePlay) {
  r.field("SteerBtn", &GamePlay::SteerBtn);
  r.field("TouchBtn", &GamePlay::TouchBtn);
  r.field("nos1", &GamePlay::nos1);
  r.field("nos2", &GamePlay::nos2);
  r.field("obj", &GamePlay::obj);
  r.operation("ChangeControl", &GamePlay::ChangeControl);
  r.operation("CamInputDown", &GamePlay::CamInputDown);
  r.operation("CamInputUp", &GamePlay::CamInputUp);
}
