// SPDX-License-Identifier: MIT
// Recording save points and the half-second hold of a put-back.
#include "level/checkpoint_controller.h"

#include "level/game_play.h"
#include "level/player_script.h"
#include "platform/engine/log.h"
#include "platform/engine/reflection.h"
#include "platform/physics/rigidbody.h"

void CheckpointController::onStart() {
  if (GamePlay::isCheck) {
    GamePlay::isCheck = false;
    restartedAtSavedPose_ = true;
    SetPositions();
    log().line(" Check Point is Now Working ....");
  } else {
    tempPos = &object();
    Pos = transform().position();
    Rot = transform().rotation();
    log().line(" Not PickUps ....");
  }
}

void CheckpointController::onZoneEntered(platform::SceneObject& other) {
  if (!other.compareTag("SavePoint")) return;
  // A reload that restarts the car at a save point finds that save point back in place, with
  // the car inside it. Passing it again would re-arm the paid put-back that the continue or
  // the free reload has just used up.
  if (restartedAtSavedPose_ && glm::length(other.transform().position() - Pos) < 0.01f) return;
  if (platform::SceneObject* marker = other.child(0)) marker->setActive(true);
  isCheckpoint = true;
  tempPos = &other;
  if (platform::AudioSource* s = checkpointSound.get()) s->Play();
  // The save point's own pose: a car that crossed it backwards still restarts facing the track.
  Pos = other.transform().position();
  Rot = other.transform().rotation();
  other.setActive(false);
  startSequence(loadMsg(), "loadMsg");
}

void CheckpointController::SetPositions() {
  transform().setPosition(Pos);
  transform().setRotation(Rot);
  if (auto* body = object().getComponent<platform::Rigidbody>()) body->isKinematic = true;
  callLater(&CheckpointController::UnlockCar, 0.5, "UnlockCar");
}

void CheckpointController::UnlockCar() {
  if (auto* body = object().getComponent<platform::Rigidbody>()) body->isKinematic = false;
  if (PlayerScript* p = PlayerScript::Instance.get()) p->Resetthings();
}

platform::Sequence CheckpointController::loadMsg() {
  if (platform::SceneObject* m = msg.get()) m->setActive(true);
  co_await platform::Wait{2.0};
  if (platform::SceneObject* m = msg.get()) m->setActive(false);
}

STUNTDRIVE_REFLECT(CheckpointController) {
  r.field("msg", &CheckpointController::msg).required();
  r.field("checkpointSound", &CheckpointController::checkpointSound).required();
  r.operation("SetPositions", &CheckpointController::SetPositions);
  r.operation("UnlockCar", &CheckpointController::UnlockCar);
}
