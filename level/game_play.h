// SPDX-License-Identifier: MIT
// The level controller. This file holds its control-scheme switch and the two camera-input
// operations; the rest of the controller (panels, pause, level endings) joins the same class.
#pragma once

#include <string>

#include "platform/ads/ad_service.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/behaviour.h"
#include "platform/ui/canvas.h"
#include "platform/vehiclekit/on_screen_controls.h"

class GamePlay : public platform::Behaviour {
 public:
  // The kit's canvas with the driving controls (scene field "_VkCanvas"; the member avoids a
  // name the language reserves).
  platform::Handle<platform::Canvas> VkCanvas_;
  platform::Handle<platform::SceneObject> pausePanel;
  platform::Handle<platform::SceneObject> levelFailPanel;
  platform::Handle<platform::SceneObject> Level_CompleteRewardPannal;
  platform::Handle<platform::SceneObject> levelCompletePanel;
  platform::Handle<platform::SceneObject> SteerBtn;  // shown in the touch-button scheme
  platform::Handle<platform::SceneObject> TouchBtn;  // shown in the steering-wheel scheme
  platform::Handle<platform::ButtonControl> nos1;    // gradual accelerator, touch buttons
  platform::Handle<platform::ButtonControl> nos2;    // gradual accelerator, steering wheel
  platform::Handle<platform::DrivingButtons> obj;    // the kit's on-screen driving buttons
  platform::Handle<platform::SceneObject> ratePanel;
  platform::Handle<platform::SceneObject> myMsg;    // paid continue refused: too few coins
  platform::Handle<platform::SceneObject> msg2;     // paid continue refused: no save point passed
  platform::Handle<platform::SceneObject> waitMsg;  // the car is being put back
  platform::Handle<platform::AudioSource> BtnSound;
  platform::Handle<platform::SceneObject> LoadingCanvas;
  platform::Handle<platform::SceneObject> Loadingcam;
  std::string rateLink = "https://stuntdrive.example/rate";

  // A respawn is asked of the car's next start (survives scene reloads, for the run).
  static inline bool isCheck = false;

  static inline platform::Handle<GamePlay> Instance;

  void ChangeControl();
  void CamInputDown() {}
  void CamInputUp() {}

  // ---- level flow (game_play_flow.cpp)
  void Pause();
  void Resume();
  void Restart();
  void Menu();
  void Next();
  void LevelFail();
  void LevelComplete();
  void ClickOnConformed();
  void RateUs();
  void closeFailPanel();
  platform::Sequence load2();
  platform::Sequence loadMsg();
  platform::Sequence loadWaitMsg();
  platform::Sequence MoveToMain();

  // ---- lost lives and the paid continue (game_play_respawn.cpp)
  void SetPositionsOfPlayer__2();
  void SetPositionsOfPlayer();

  // ---- the rewarded level skip (game_play_rewards.cpp)
  void callRewards();
  void ShowRewarded();
  void RewardedVideoEvent(platform::AdService::RewardResult result);

 protected:
  void onStart() override;

 private:
  void click();
  void reloadLevel();
  static void showObject(const platform::Handle<platform::SceneObject>& o, bool on);
  // Behind an end panel the player's engine idles; put back on the road it follows the car.
  static void settlePlayersEngine(bool settled);
};
