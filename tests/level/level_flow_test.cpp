// SPDX-License-Identifier: MIT
// The level controller on the real level scene: start-up, what each operation sets (time
// scale, panels, keys, scene loads), Next at the ends of its ranges, and the level-end
// confirmation clearing the save-point flags.
#include <gtest/gtest.h>

#include "level/checkpoint_controller.h"
#include "level/game_play.h"
#include "platform/app/app_services.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/canvas.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

// Calls the level controller's operations directly, as the buttons would, and reads back what they
// leave: time scale, panels, save keys, the active scene and the load count. Scene loads are
// checked after running a frame, against a count taken beforehand. The chosen level, car and sound
// setting are statics that outlive a world, so each test sets those it depends on before the scene
// starts. Table tests build a new world per row, so that no row inherits the state of the one
// before.
class GamePlayFlow : public LevelScene {};

TEST_F(GamePlayFlow, StartUpPublishesItselfKeepsTheScreenOnAndPlays) {
  w.host().ads().setRewardedAvailable(true);
  startLevel(3);
  ASSERT_NE(GamePlay::Instance.get(), nullptr);
  EXPECT_EQ(timeScale(), 1.0);
  EXPECT_EQ(w.host().app().screenSleepTimeout, platform::AppServices::kNeverSleep);
  EXPECT_TRUE(w.host().ads().IsRewardedReady("rewardedVideo"));
  // Only the chosen level's root is on.
  for (int n = 1; n <= 20; ++n) {
    char path[64];
    // Numbers under 10 are padded with a zero, so level 3 is Level03.
    std::snprintf(path, sizeof path, "LevelSeletion/Level%02d", n);
    EXPECT_EQ(shown(path), n == 3) << path;
  }
}

TEST_F(GamePlayFlow, ListenerVolumeFollowsSoundNoOnlyForZeroAndOne) {
  struct Case {
    std::int32_t soundNo;
    float before, after;
  };
  // The first two rows begin at the opposite of the expected volume, so a start-up that left it
  // alone would fail. The third begins at 0.4, where writing either 0 or 1 would show.
  for (const Case c : {Case{1, 0.0f, 1.0f}, Case{0, 1.0f, 0.0f}, Case{7, 0.4f, 0.4f}}) {
    testing_support::TestWorld fresh;
    // Volume and soundNo are both set before the start, because it is the start-up that applies
    // one to the other.
    fresh.host().audio().volume = c.before;
    MainMenuSelection::levelNo = 1;
    MainMenuSelection::carNumber = 1;
    MainMenuSelection::soundNo = c.soundNo;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    EXPECT_FLOAT_EQ(fresh.host().audio().volume, c.after) << "soundNo " << c.soundNo;
  }
}

TEST_F(GamePlayFlow, ControlKeyPicksTheToggleAndAcceleratorOnlyForZeroAndOne) {
  struct Case {
    std::int32_t control;
    bool steerShown, touchShown;
    const char* gas;
  };
  // The scene lays out the touch-button scheme (SteerBtn shown, Race as accelerator).
  for (const Case c : {Case{0, true, false, "Race"}, Case{1, false, true, "WheelRace"},
                       Case{5, true, false, "Race"}}) {
    testing_support::TestWorld fresh;
    fresh.save().set(keys::control, c.control);
    MainMenuSelection::levelNo = 1;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    EXPECT_EQ(fresh.at("VkCanvas/SteerBtn").activeSelf(), c.steerShown) << c.control;
    EXPECT_EQ(fresh.at("VkCanvas/TouchBtn").activeSelf(), c.touchShown) << c.control;
    auto* buttons = fresh.at("VkCanvas").getComponent<platform::DrivingButtons>();
    // Compares addresses: the accelerator has to be that very button in the scene, not merely one
    // like it.
    EXPECT_EQ(buttons->gasButton.get(),
              fresh.at(std::string("VkCanvas/") + c.gas).getComponent<platform::ButtonControl>())
        << c.control;
  }
}

TEST_F(GamePlayFlow, PauseAndResumeHoldTimeAndShowThePanel) {
  startLevel(1);
  auto* own = gp().object().getComponent<platform::AudioSource>();
  auto* click = gp().BtnSound.get();
  setKey(keys::soundWork, 1);  // clicks silent: the controller's own sound still plays
  gp().Pause();
  EXPECT_EQ(timeScale(), 0.0);
  EXPECT_TRUE(shown("LevelUI/PausePanel"));
  gp().Resume();
  EXPECT_EQ(timeScale(), 1.0);
  EXPECT_FALSE(shown("LevelUI/PausePanel"));
  // One play for Pause and one for Resume.
  EXPECT_EQ(own->playCount(), 2);
  EXPECT_EQ(click->playCount(), 0);
  // The key is read at each call and not just at the start: changed in mid-level, it lets the very
  // next click sound. The count is then 1, since the two silent calls added nothing.
  setKey(keys::soundWork, 0);
  gp().Pause();
  EXPECT_EQ(click->playCount(), 1);
}

TEST_F(GamePlayFlow, LevelEndingsSetTimeScalePanelsAndResetThePerLevelKeys) {
  startLevel(1);
  // Both keys get values other than 0, so that the reset to 0 can be seen.
  setKey(keys::autoStart, 2);
  setKey(keys::cameraChecking, 1);
  gp().LevelComplete();
  EXPECT_EQ(timeScale(), 1.0);  // left as found
  EXPECT_TRUE(shown("LevelUI/RewardPanel"));
  EXPECT_EQ(key(keys::autoStart), 0);
  EXPECT_EQ(key(keys::cameraChecking), 0);

  // LevelComplete has just cleared the keys, so they are set again to show that the confirmation
  // clears them by itself, together with the two static save-point flags.
  setKey(keys::autoStart, 1);
  setKey(keys::cameraChecking, 1);
  GamePlay::isCheck = true;
  CheckpointController::isCheckpoint = true;
  gp().ClickOnConformed();
  EXPECT_EQ(timeScale(), 0.5);
  EXPECT_TRUE(shown("LevelUI/LevelCompletePanel"));
  EXPECT_FALSE(w.at("VkCanvas").getComponent<platform::Canvas>()->enabled());
  EXPECT_FALSE(GamePlay::isCheck);
  EXPECT_FALSE(CheckpointController::isCheckpoint);
  EXPECT_EQ(key(keys::autoStart), 0);
  EXPECT_EQ(key(keys::cameraChecking), 0);

  // A level ends once: a finished level is not failed, a fresh one is.
  gp().LevelFail();
  // 0.5 is what the confirmation set; a failure that went through would have made it 0.
  EXPECT_EQ(timeScale(), 0.5);
  EXPECT_FALSE(shown("LevelUI/LevelFailPanel"));
  // Starting the scene again brings a new controller that has not ended its level, so this time
  // LevelFail takes effect.
  startLevel(1);
  setKey(keys::autoStart, 1);
  gp().LevelFail();
  EXPECT_EQ(timeScale(), 0.0);
  EXPECT_TRUE(shown("LevelUI/LevelFailPanel"));
  EXPECT_EQ(key(keys::autoStart), 0);
}

TEST_F(GamePlayFlow, RestartReloadsWithAllLivesAndTheIntro) {
  startLevel(4);
  setKey(keys::autoStart, 2);
  setKey(keys::cameraChecking, 1);
  // Pausing first puts the time scale at 0, so the 1.0 below shows that Restart sets the clock
  // going again.
  gp().Pause();
  // Only the difference counts, since starting the level was a load too.
  const auto before = loads();
  gp().Restart();
  w.frames(1);
  EXPECT_EQ(loads(), before + 1);
  EXPECT_EQ(world().activeSceneIndex(), level_testing::kLevelScene);
  EXPECT_EQ(MainMenuSelection::levelNo, 4);
  EXPECT_EQ(timeScale(), 1.0);
  EXPECT_EQ(key(keys::autoStart), 0);
  EXPECT_EQ(key(keys::cameraChecking), 0);
}

TEST_F(GamePlayFlow, MenuWritesNoKeyButForgetsThisLevelsSavePoint) {
  startLevel(2);
  setKey(keys::autoStart, 1);
  setKey(keys::cameraChecking, 1);
  GamePlay::isCheck = true;
  CheckpointController::isCheckpoint = true;
  gp().Pause();
  gp().Menu();
  w.frames(1);
  EXPECT_EQ(world().activeSceneIndex(), level_testing::kMenuScene);
  EXPECT_EQ(timeScale(), 1.0);
  // Unlike Restart, Menu leaves both keys at 1; only the static save-point flags are cleared.
  EXPECT_EQ(key(keys::autoStart), 1);
  EXPECT_EQ(key(keys::cameraChecking), 1);
  EXPECT_FALSE(GamePlay::isCheck);
  EXPECT_FALSE(CheckpointController::isCheckpoint);
}

TEST_F(GamePlayFlow, NextAdvancesOrReturnsToTheMenuAfterFourSeconds) {
  struct Case {
    std::int32_t level;
    bool toMenu;
    std::int32_t levelAfter;
  };
  // The levels form two ranges, 1 to 10 and 11 to 20. At the end of either, Next goes to the menu
  // and levelNo stays; anywhere else it rises by one.
  for (const Case c : {Case{9, false, 10}, Case{10, true, 10}, Case{11, false, 12},
                       Case{19, false, 20}, Case{20, true, 20}}) {
    testing_support::TestWorld fresh;
    MainMenuSelection::levelNo = c.level;
    MainMenuSelection::carNumber = 1;
    fresh.start(level_testing::kLevelScene);
    fresh.frames(1);
    const auto before = fresh.world().loadCount();
    GamePlay::Instance->Next();
    EXPECT_FALSE(fresh.at("VkCanvas").getComponent<platform::Canvas>()->enabled()) << c.level;
    EXPECT_TRUE(fresh.at("LevelUI/LoadingCanvas").activeInHierarchy()) << c.level;
    EXPECT_TRUE(fresh.at("Loadingcam").activeInHierarchy()) << c.level;
    if (c.toMenu) {
      // 3.9 s and then 4.1 s, one look on each side of the four-second wait.
      fresh.seconds(3.9);
      EXPECT_EQ(fresh.world().activeSceneIndex(), level_testing::kLevelScene) << c.level;
      fresh.seconds(0.2);
      EXPECT_EQ(fresh.world().activeSceneIndex(), level_testing::kMenuScene) << c.level;
    } else {
      // Advancing has no such wait: the reload is done within one frame.
      fresh.frames(1);
      EXPECT_EQ(fresh.world().loadCount(), before + 1) << c.level;
      EXPECT_EQ(fresh.world().activeSceneIndex(), level_testing::kLevelScene) << c.level;
      // The second frame is the new scene's start pass, after which the chosen level's root is on.
      // Coming from level 9 that is level 10, at levels[9].
      fresh.frames(1);
      EXPECT_TRUE(fresh.at("@LevelSeletion:levels[" + std::to_string(c.levelAfter - 1) + "]")
                      .activeInHierarchy())
          << c.level;
    }
    EXPECT_EQ(MainMenuSelection::levelNo, c.levelAfter) << c.level;
  }
}

TEST_F(GamePlayFlow, MessagesShowForTwoSecondsOfGameTime) {
  startLevel(1);
  gp().LevelFail();             // time scale 0: a message started now holds
  gp().SetPositionsOfPlayer();  // no coins: the too-few-coins message
  EXPECT_TRUE(shown("LevelUI/MyMsg"));
  // Five seconds at time scale 0 use up none of the message's two. Once the clock runs, it is
  // still up after 1.9 s and gone after 2.1 s.
  w.seconds(5);
  EXPECT_TRUE(shown("LevelUI/MyMsg"));
  // Written straight to the clock, so that no controller operation touches the panels in between.
  w.world().time().timeScale = 1.0;
  w.seconds(1.9);
  EXPECT_TRUE(shown("LevelUI/MyMsg"));
  w.seconds(0.2);
  EXPECT_FALSE(shown("LevelUI/MyMsg"));
}

TEST_F(GamePlayFlow, RatePanelOpensTheLinkAndCloses) {
  startLevel(1);
  w.at("LevelUI/RatePanel").setActive(true);
  gp().RateUs();
  // An ASSERT, because the next line indexes the first entry.
  ASSERT_EQ(w.host().app().openedUrls().size(), 1u);
  EXPECT_EQ(w.host().app().openedUrls()[0], gp().rateLink);
  EXPECT_FALSE(shown("LevelUI/RatePanel"));
  // RateUs has closed the panel, so it is opened again for closeFailPanel to close.
  w.at("LevelUI/RatePanel").setActive(true);
  gp().closeFailPanel();
  EXPECT_FALSE(shown("LevelUI/RatePanel"));
}

TEST_F(GamePlayFlow, InstanceReadsNullOnceTheSceneIsGone) {
  startLevel(1);
  // Checked while the level runs, so that the null readings below can only come from leaving it.
  ASSERT_TRUE(GamePlay::Instance);
  ASSERT_TRUE(PlayerScript::Instance);
  ASSERT_TRUE(CheckpointController::Instance);
  gp().Menu();
  w.frames(1);
  // The statics outlive the scene but must not keep pointing at its destroyed objects: each reads
  // as null in the menu.
  EXPECT_FALSE(GamePlay::Instance);
  EXPECT_FALSE(PlayerScript::Instance);
  EXPECT_FALSE(CheckpointController::Instance);
}

}  // namespace
