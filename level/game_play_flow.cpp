// SPDX-License-Identifier: MIT
// The level controller's start-up, its panels and the ways a level ends or is left: pause,
// restart, menu, next level, fail, complete and the confirmation of a completed level.
#include <cstdint>

#include "level/checkpoint_controller.h"
#include "level/game_play.h"
#include "level/level_ending.h"
#include "level/player_script.h"
#include "platform/app/app_services.h"
#include "platform/audio/audio_service.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "platform/vehiclekit/engine_sound.h"
#include "state/save_keys.h"
#include "state/selection.h"

namespace {

constexpr int kMenuScene = 1;
// The last level of the game; Next and the level skip go back to the menu from here.
constexpr std::int32_t kLastLevel = 20;

}  // namespace

void GamePlay::showObject(const platform::Handle<platform::SceneObject>& o, bool on) {
  if (platform::SceneObject* s = o.get()) s->setActive(on);
}

void GamePlay::click() {
  if (save().get(keys::soundWork) != 0) return;
  if (platform::AudioSource* s = BtnSound.get()) s->Play();
}

void GamePlay::reloadLevel() { world().requestLoad(world().activeSceneIndex()); }

void GamePlay::onStart() {
  if (platform::AdService* ads = services().ads) ads->LoadRewarded("rewardedVideo");
  app().screenSleepTimeout = platform::AppServices::kNeverSleep;
  Instance = this;
  time().timeScale = 1.0;
  if (platform::AudioService* audio = services().audio) {
    if (MainMenuSelection::soundNo == 1)
      audio->volume = 1.0f;
    else if (MainMenuSelection::soundNo == 0)
      audio->volume = 0.0f;
  }
  // Two separate reads, as the layout rule has it: only 0 and 1 change the buttons.
  if (save().get(keys::control) == 1) {
    if (platform::DrivingButtons* b = obj.get()) b->gasButton = nos2;
    showObject(SteerBtn, false);
    showObject(TouchBtn, true);
  }
  if (save().get(keys::control) == 0) {
    if (platform::DrivingButtons* b = obj.get()) b->gasButton = nos1;
    showObject(SteerBtn, true);
    showObject(TouchBtn, false);
  }
}

void GamePlay::Pause() {
  click();
  if (auto* own = object().getComponent<platform::AudioSource>()) own->Play();
  time().timeScale = 0.0;
  showObject(pausePanel, true);
}

void GamePlay::Resume() {
  click();
  if (auto* own = object().getComponent<platform::AudioSource>()) own->Play();
  time().timeScale = 1.0;
  showObject(pausePanel, false);
}

void GamePlay::Restart() {
  click();
  if (auto* own = object().getComponent<platform::AudioSource>()) own->Play();
  time().timeScale = 1.0;
  save().set(keys::autoStart, 0);
  save().set(keys::cameraChecking, 0);
  reloadLevel();
}

void GamePlay::Menu() {
  click();
  time().timeScale = 1.0;
  // Leaving a level without completing it must not carry its save point into the next level.
  isCheck = false;
  CheckpointController::isCheckpoint = false;
  world().requestLoad(kMenuScene);
}

void GamePlay::Next() {
  click();
  time().timeScale = 1.0;
  const std::int32_t level = MainMenuSelection::levelNo;
  const bool lastOfItsSet = level == 10 || level == kLastLevel;
  const bool advances = level <= 9 || (level >= 11 && level < kLastLevel);
  if (!lastOfItsSet && !advances) return;
  if (platform::Canvas* c = VkCanvas_.get()) c->setEnabled(false);
  showObject(Loadingcam, true);
  showObject(LoadingCanvas, true);
  if (advances) {
    MainMenuSelection::levelNo = level + 1;
    reloadLevel();
  } else {
    startSequence(MoveToMain(), "MoveToMain");
  }
}

// Rather than drone on at the revs it had (frozen there when the panel stops the clock).
void GamePlay::settlePlayersEngine(bool settled) {
  PlayerScript* p = PlayerScript::Instance.get();
  if (auto* sound = p ? p->object().getComponent<platform::EngineSound>() : nullptr)
    sound->setSettled(settled);
}

void GamePlay::LevelFail() {
  // A finished level is not failed after all by a crash or the clock.
  if (LevelEnding* e = currentLevelEnding(); e && !e->claim(LevelEnd::Failed)) return;
  settlePlayersEngine(true);
  time().timeScale = 0.0;
  showObject(levelFailPanel, true);
  save().set(keys::cameraChecking, 0);
  save().set(keys::autoStart, 0);
}

void GamePlay::LevelComplete() {
  if (LevelEnding* e = currentLevelEnding(); e && !e->claim(LevelEnd::Finished)) return;
  settlePlayersEngine(true);
  showObject(Level_CompleteRewardPannal, true);
  save().set(keys::cameraChecking, 0);
  save().set(keys::autoStart, 0);
}

void GamePlay::ClickOnConformed() {
  time().timeScale = 0.5;
  if (platform::Canvas* c = VkCanvas_.get()) c->setEnabled(false);
  showObject(levelCompletePanel, true);
  isCheck = false;
  CheckpointController::isCheckpoint = false;
  save().set(keys::cameraChecking, 0);
  save().set(keys::autoStart, 0);
}

void GamePlay::RateUs() {
  app().openUrl(rateLink);
  showObject(ratePanel, false);
}

void GamePlay::closeFailPanel() { showObject(ratePanel, false); }

platform::Sequence GamePlay::load2() {
  showObject(msg2, true);
  co_await platform::Wait{2.0};
  showObject(msg2, false);
}

platform::Sequence GamePlay::loadMsg() {
  showObject(myMsg, true);
  co_await platform::Wait{2.0};
  showObject(myMsg, false);
}

platform::Sequence GamePlay::loadWaitMsg() {
  showObject(waitMsg, true);
  co_await platform::Wait{2.0};
  showObject(waitMsg, false);
}

platform::Sequence GamePlay::MoveToMain() {
  co_await platform::Wait{4.0};
  world().requestLoad(kMenuScene);
}
