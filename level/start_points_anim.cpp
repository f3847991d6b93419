// SPDX-License-Identifier: MIT
// The four intro timelines. Waits are game time, so a pause during the intro holds it.
#include "level/start_points_anim.h"

#include <string>

#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "platform/vehiclekit/car_controller.h"
#include "state/save_keys.h"

using platform::Wait;

// An unset or dead handle is skipped, so the rest of the timeline still runs.
void StartPointsBase::show(const platform::Handle<platform::SceneObject>& o, bool on) {
  if (platform::SceneObject* s = o.get()) s->setActive(on);
}

void StartPointsBase::animate(const platform::Handle<platform::AnimationPlayer>& a) {
  if (platform::AnimationPlayer* p = a.get()) p->setEnabled(true);
}

void StartPointsBase::beep() {
  if (platform::AudioSource* s = First2ndCountDown.get()) s->Play();
}

// Both cameras are switched in one call and in opposite senses, so the view passes from one to the
// other with no frame showing both or neither.
void StartPointsBase::introCamera(bool on) {
  if (platform::Camera* c = camera1.get()) c->setEnabled(on);
  if (platform::Camera* c = Vk_camera2.get()) c->setEnabled(!on);
}

// The counterpart of the hold taken in onStart(): each timeline has to reach this call, or the car
// stays without input until onDisable() or onDestroy() releases it.
void StartPointsBase::controls() {
  if (platform::Canvas* c = VkCanvas.get()) c->setEnabled(true);
  platform::CarController::holdControls(world(), false);
}

void StartPointsBase::onStart() {
  // On this path no sequence starts and no hold is taken. Lights, stands and animators are left
  // untouched; just the end state of the cameras and controls is set.
  if (save().get(keys::cameraChecking) == 1) {
    onSkip();
    introCamera(false);
    controls();
    return;
  }
  // Held before the sequence starts, because each timeline begins with a wait of seconds during
  // which input would otherwise reach the car.
  platform::CarController::holdControls(world(), true);
  startSequence(StartPoint_Rout(), "StartPoint_Rout");
}

// Runs after a completed intro as well, so the hold may be released a second time here.
void StartPointsBase::onDisable() { platform::CarController::holdControls(world(), false); }
void StartPointsBase::onDestroy() { platform::CarController::holdControls(world(), false); }

void StartPointsAnim::onSkip() {
  log().line("Camera Checking player Prefs :" + std::to_string(save().get(keys::cameraChecking)));
}

// Counted from the start: red and a beep at 6.0 s, yellow at 8.0 s, green with the hand-over at
// 10.5 s.
platform::Sequence StartPointsAnim::StartPoint_Rout() {
  co_await Wait{6.0};
  show(RedLight1, true), show(RedLight2, true), show(RedLight3, true);
  beep();
  co_await Wait{2.0};
  beep();
  show(RedLight1, false), show(RedLight2, false), show(RedLight3, false);
  show(YellowLight1, true), show(YellowLight2, true), show(YellowLight3, true);
  // The animators start and the stand goes in the same step, with no wait between them, 2.5 s
  // before the player can drive.
  animate(dumble), animate(dumble2), animate(dumble3), animate(dumble4);
  show(CarStand, false);
  co_await Wait{2.5};
  introCamera(false);
  controls();
  beep();
  show(YellowLight1, false), show(YellowLight2, false), show(YellowLight3, false);
  show(GreenLight1, true), show(GreenLight2, true), show(GreenLight3, true);
}

// The animator starts alone at 2.0 s; then red at 6.0 s, yellow at 8.0 s and green with the
// hand-over at 10.5 s, the same beats as the triple lights. The water goes at the hand-over.
platform::Sequence StartPoints2Anim::StartPoint_Rout() {
  co_await Wait{2.0};
  animate(AnimCube);
  co_await Wait{4.0};
  show(RedLight, true);
  beep();
  co_await Wait{2.0};
  beep();
  show(RedLight, false);
  show(YellowLight, true);
  co_await Wait{2.5};
  introCamera(false);
  controls();
  beep();
  show(YellowLight, false);
  show(GreenLight, true);
  show(Water, false);
}

// Beeps fall at 6.0, 8.0 and 10.5 s, the last with the hand-over. The stand goes at 6.3 s, and the
// waits of 0.3 and 1.7 s around it add up to the 2.0 s between the first two beeps, so changing
// one means changing the other.
platform::Sequence StartPoints3Anim::StartPoint_Rout() {
  co_await Wait{6.0};
  beep();
  animate(AnimCube);
  co_await Wait{0.3};
  show(Stand, false);
  co_await Wait{1.7};
  beep();
  co_await Wait{2.5};
  introCamera(false);
  controls();
  beep();
}

// Beeps fall at 7.0, 9.0 and 11.5 s. The chase camera takes over at 7.3 s, as the stand goes,
// which is 4.2 s before controls() releases the car.
platform::Sequence StartPoints4Anim::StartPoint_Rout() {
  co_await Wait{7.0};
  beep();
  animate(AnimCube);
  co_await Wait{0.3};
  show(Stand, false);
  introCamera(false);
  co_await Wait{1.7};
  beep();
  co_await Wait{2.5};
  controls();
  beep();
}

namespace {
// A template because each concrete class has its own builder type, while the members registered
// here belong to the shared base.
template <class C>
void commonFields(platform::ClassBuilder<C>& r) {
  r.field("VkCanvas", &StartPointsBase::VkCanvas).required();
  r.field("camera1", &StartPointsBase::camera1).required();
  r.field("Vk_camera2", &StartPointsBase::Vk_camera2).required();
  r.field("First2ndCountDown", &StartPointsBase::First2ndCountDown).required();
}
}  // namespace

STUNTDRIVE_REFLECT(StartPointsAnim) {
  r.field("CarStand", &StartPointsAnim::CarStand).required();
  commonFields(r);
  r.field("dumble", &StartPointsAnim::dumble).required();
  r.field("dumble2", &StartPointsAnim::dumble2).required();
  r.field("dumble3", &StartPointsAnim::dumble3).required();
  r.field("dumble4", &StartPointsAnim::dumble4).required();
  r.field("RedLight1", &StartPointsAnim::RedLight1).required();
  r.field("RedLight2", &StartPointsAnim::RedLight2).required();
  r.field("RedLight3", &StartPointsAnim::RedLight3).required();
  r.field("GreenLight1", &StartPointsAnim::GreenLight1).required();
  r.field("GreenLight2", &StartPointsAnim::GreenLight2).required();
  r.field("GreenLight3", &StartPointsAnim::GreenLight3).required();
  r.field("YellowLight1", &StartPointsAnim::YellowLight1).required();
  r.field("YellowLight2", &StartPointsAnim::YellowLight2).required();
  r.field("YellowLight3", &StartPointsAnim::YellowLight3).required();
}

STUNTDRIVE_REFLECT(StartPoints2Anim) {
  commonFields(r);
  r.field("AnimCube", &StartPoints2Anim::AnimCube).required();
  r.field("RedLight", &StartPoints2Anim::RedLight).required();
  r.field("GreenLight", &StartPoints2Anim::GreenLight).required();
  r.field("YellowLight", &StartPoints2Anim::YellowLight).required();
  r.field("Water", &StartPoints2Anim::Water).required();
}

STUNTDRIVE_REFLECT(StartPoints3Anim) {
  commonFields(r);
  r.field("AnimCube", &StartPoints3Anim::AnimCube).required();
  r.field("Stand", &StartPoints3Anim::Stand).required();
}

STUNTDRIVE_REFLECT(StartPoints4Anim) {
  commonFields(r);
  r.field("AnimCube", &StartPoints4Anim::AnimCube).required();
  r.field("Stand", &StartPoints4Anim::Stand).required();
}
