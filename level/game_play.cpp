// SPDX-License-Identifier: MIT
// The control-scheme switch between touch buttons ("control" = 0) and the
// steering wheel (1).
#include "level/game_play.h"

#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "platform/vehiclekit/mobile_controller.h"
#include "state/save_keys.h"

namespace {
// One method flips between the two control schemes, using the saved value to tell which is
// current. Each branch changes the save, the gas button, the world's controller mode and the two
// switch buttons together, so that they keep agreeing. The rest of the code registers fields and
// operations by name, which is how buttons and other code can reach them.
void show(const platform::Handle<platform::SceneObject>& o, bool on) {
  if (platform::SceneObject* s = o.get()) s->setActive(on);
}
}  // namespace

void GamePlay::ChangeControl() {
  using platform::MobileController;
  using platform::MobileControllerSetting;
  // Any value other than 0 counts as the wheel, so a saved 1 goes to 0 and touch buttons, and the
  // next call goes back to 1.
  if (save().get(keys::control) != 0) {
    save().set(keys::control, 0);
    if (platform::DrivingButtons* b = obj.get()) b->gasButton = nos1;
    MobileControllerSetting::of(world()).mode = MobileController::TouchButtons;
    // The button left showing is the one named for the scheme not in use: SteerBtn in touch mode,
    // TouchBtn in wheel mode.
    show(SteerBtn, true);
    show(TouchBtn, false);
  } else {
    log().line("Switch Control");
    save().set(keys::control, 1);
    if (platform::DrivingButtons* b = obj.get()) b->gasButton = nos2;
    MobileControllerSetting::of(world()).mode = MobileController::SteeringWheel;
    show(SteerBtn, false);
    show(TouchBtn, true);
  }
}

STUNTDRIVE_REFLECT(GamePlay) {
  r.field("_VkCanvas", &GamePlay::VkCanvas_).required();
  r.field("pausePanel", &GamePlay::pausePanel).required();
  r.field("levelFailPanel", &GamePlay::levelFailPanel).required();
  r.field("Level_CompleteRewardPannal", &GamePlay::Level_CompleteRewardPannal).required();
  r.field("levelCompletePanel", &GamePlay::levelCompletePanel).required();
  // ChangeControl uses this field and the four after it. They are not marked required, and it
  // tests obj and both switch buttons before touching them.
  r.field("SteerBtn", &GamePlay::SteerBtn);
  r.field("TouchBtn", &GamePlay::TouchBtn);
  r.field("nos1", &GamePlay::nos1);
  r.field("nos2", &GamePlay::nos2);
  r.field("obj", &GamePlay::obj);
  r.field("ratePanel", &GamePlay::ratePanel).required();
  r.field("myMsg", &GamePlay::myMsg).required();
  r.field("msg2", &GamePlay::msg2).required();
  r.field("waitMsg", &GamePlay::waitMsg).required();
  r.field("BtnSound", &GamePlay::BtnSound).required();
  r.field("LoadingCanvas", &GamePlay::LoadingCanvas).required();
  r.field("Loadingcam", &GamePlay::Loadingcam).required();
  r.field("rateLink", &GamePlay::rateLink);
  r.operation("ChangeControl", &GamePlay::ChangeControl);
  r.operation("CamInputDown", &GamePlay::CamInputDown);
  r.operation("CamInputUp", &GamePlay::CamInputUp);
  r.operation("Pause", &GamePlay::Pause);
  r.operation("Resume", &GamePlay::Resume);
  r.operation("Restart", &GamePlay::Restart);
  r.operation("Menu", &GamePlay::Menu);
  r.operation("Next", &GamePlay::Next);
  r.operation("LevelFail", &GamePlay::LevelFail);
  r.operation("LevelComplete", &GamePlay::LevelComplete);
  // Autopilot searches the reward panel for a button with this exact string, and the
  // level-complete panel for "Next", so renaming either operation must be matched there.
  r.operation("ClickOnConformed", &GamePlay::ClickOnConformed);
  r.operation("RateUs", &GamePlay::RateUs);
  r.operation("closeFailPanel", &GamePlay::closeFailPanel);
  r.operation("SetPositionsOfPlayer__2", &GamePlay::SetPositionsOfPlayer__2);
  r.operation("SetPositionsOfPlayer", &GamePlay::SetPositionsOfPlayer);
  r.operation("callRewards", &GamePlay::callRewards);
  r.operation("ShowRewarded", &GamePlay::ShowRewarded);
}
