// SPDX-License-Identifier: MIT
// The four intros on the real level scene (levels 1 to 4 use one class each): when the chase
// camera and the controls take over, the beeps, the skip after an in-place respawn, and a pause.
#include <gtest/gtest.h>

#include "level/start_points_anim.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/log.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "state/save_keys.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;

// Steps the level scene's clock to just before and just after each expected moment of an intro and
// checks what has switched. The helpers reduce whichever intro class the level uses to three
// readings taken through the shared base: controls, camera and beep count. They find the intro by
// the chosen level number, so startLevel has to run first. The parameterized suites put levels 1
// to 4 through the same checks, while the single tests cast down to one class to see its own
// lights, stands and water.
class Intro : public LevelScene {
 protected:
  // The levels list counts from 0 and levelNo from 1, so level 4 is looked up as levels[3].
  StartPointsBase& intro() {
    return *dynamic_cast<StartPointsBase*>(w.at("@LevelSeletion:levels[" +
                                                std::to_string(MainMenuSelection::levelNo - 1) +
                                                "]/StartArea")
                                               .getComponent<StartPointsBase>());
  }
  bool controls() { return intro().VkCanvas->enabled(); }
  // Both halves matter: the chase camera being on is no handover while the intro's own camera is
  // still on.
  bool chaseCamera() { return intro().Vk_camera2->enabled() && !intro().camera1->enabled(); }
  int beeps() { return intro().First2ndCountDown->playCount(); }
};

// Times are seconds from the start of the level. The test's waits need firstBeepAt to lie more
// than 0.1 s before cameraAt, and controlsAt never to come before it.
struct Timeline {
  int level;
  double cameraAt, controlsAt;
  double firstBeepAt;
};

class IntroTimeline : public Intro, public ::testing::WithParamInterface<Timeline> {};

TEST_P(IntroTimeline, HandsOverOnTime) {
  const Timeline t = GetParam();
  startLevel(t.level);
  const double eps = 0.05;
  EXPECT_FALSE(controls());
  EXPECT_FALSE(chaseCamera());
  w.seconds(t.firstBeepAt - eps);
  EXPECT_EQ(beeps(), 0);
  w.seconds(2 * eps);
  EXPECT_EQ(beeps(), 1);
  // The clock stands at firstBeepAt + eps here. Level 4: 7.05 + (7.3 - 7.0 - 0.1) = 7.25 s, still
  // the intro's camera; the next wait ends at 7.35 s, past the switch.
  w.seconds(t.cameraAt - t.firstBeepAt - 2 * eps);
  EXPECT_FALSE(chaseCamera());
  w.seconds(2 * eps);
  EXPECT_TRUE(chaseCamera());
  // Entered for level 4 alone, where the controls come 4.2 s after the camera: 7.35 + 4.1 = 11.45
  // s, still off, then 11.55 s, on.
  if (t.controlsAt > t.cameraAt) {
    EXPECT_FALSE(controls());
    w.seconds(t.controlsAt - t.cameraAt - 2 * eps);
    EXPECT_FALSE(controls());
    w.seconds(2 * eps);
  }
  EXPECT_TRUE(controls());
  EXPECT_EQ(beeps(), 3);
  // Five more seconds show that no fourth beep follows.
  w.seconds(5);
  EXPECT_EQ(beeps(), 3);
}

INSTANTIATE_TEST_SUITE_P(Classes, IntroTimeline,
                         ::testing::Values(Timeline{1, 10.5, 10.5, 6.0},   // StartPointsAnim
                                           Timeline{2, 10.5, 10.5, 6.0},   // StartPoints2Anim
                                           Timeline{3, 10.5, 10.5, 6.0},   // StartPoints3Anim
                                           Timeline{4, 7.3, 11.5, 7.0}));  // StartPoints4Anim

TEST_F(Intro, LightsAndStandOfTheTripleLightStart) {
  startLevel(1);
  auto& a = dynamic_cast<StartPointsAnim&>(intro());
  // The waits add up to 5.9, 6.1, 8.1 and 10.6 s, so each look after the first falls 0.1 s past a
  // step.
  w.seconds(5.9);
  EXPECT_FALSE(a.RedLight1->activeSelf());
  w.seconds(0.2);  // 6 s: red
  EXPECT_TRUE(a.RedLight1->activeSelf() && a.RedLight2->activeSelf() && a.RedLight3->activeSelf());
  EXPECT_FALSE(a.dumble->enabled());
  w.seconds(2.0);  // 8 s: yellow, the four animations, the stand away
  EXPECT_FALSE(a.RedLight2->activeSelf());
  EXPECT_TRUE(a.YellowLight1->activeSelf() && a.YellowLight3->activeSelf());
  EXPECT_TRUE(a.dumble->enabled() && a.dumble2->enabled() && a.dumble3->enabled() &&
              a.dumble4->enabled());
  EXPECT_FALSE(a.CarStand->activeSelf());
  w.seconds(2.5);  // 10.5 s: green
  EXPECT_FALSE(a.YellowLight2->activeSelf());
  EXPECT_TRUE(a.GreenLight1->activeSelf() && a.GreenLight2->activeSelf() &&
              a.GreenLight3->activeSelf());
}

TEST_F(Intro, WaterGoesAndStandsGoAtTheirSteps) {
  startLevel(2);
  auto& two = dynamic_cast<StartPoints2Anim&>(intro());
  w.seconds(1.9);
  EXPECT_FALSE(two.AnimCube->enabled());
  w.seconds(0.2);
  EXPECT_TRUE(two.AnimCube->enabled());
  EXPECT_TRUE(two.Water->activeSelf());
  // 2.1 + 8.5 = 10.6 s, just past the handover at 10.5 s.
  w.seconds(8.5);
  EXPECT_FALSE(two.Water->activeSelf());
  EXPECT_TRUE(two.GreenLight->activeSelf());

  // Level 3 gets a world of its own. The helpers read w, which still runs level 2, so the intro is
  // looked up in the new world by its full path.
  testing_support::TestWorld fresh;
  MainMenuSelection::levelNo = 3;
  MainMenuSelection::carNumber = 1;
  fresh.start(level_testing::kLevelScene);
  fresh.frames(1);
  auto* three = fresh.at("@LevelSeletion:levels[2]/StartArea").getComponent<StartPoints3Anim>();
  fresh.seconds(6.2);
  EXPECT_TRUE(three->Stand->activeSelf());
  fresh.seconds(0.2);  // 6.3 s
  EXPECT_FALSE(three->Stand->activeSelf());
}

class IntroSkip : public Intro, public ::testing::WithParamInterface<int> {};

TEST_P(IntroSkip, CameraCheckingOneHandsOverAtOnce) {
  setKey(keys::cameraChecking, 1);
  startLevel(GetParam());
  EXPECT_TRUE(chaseCamera());
  EXPECT_TRUE(controls());
  // Longer than the latest handover, 11.5 s in level 4, so zero beeps means the countdown never
  // ran.
  w.seconds(12);
  EXPECT_EQ(beeps(), 0);
  // The pointer cast gives null for any other intro class, which leaves these checks out there
  // instead of failing.
  if (auto* a = dynamic_cast<StartPointsAnim*>(&intro())) {
    EXPECT_TRUE(a->CarStand->activeSelf());
    EXPECT_FALSE(a->GreenLight1->activeSelf());
    bool logged = false;
    for (const auto& l : w.log().lines()) logged = logged || l == "Camera Checking player Prefs :1";
    EXPECT_TRUE(logged);
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, IntroSkip, ::testing::Values(1, 2, 3, 4));

TEST_F(Intro, AnyOtherCameraCheckingValueRunsTheIntro) {
  // Only the value 1 skips the intro; with 2 the countdown still runs its full 10.5 s.
  setKey(keys::cameraChecking, 2);
  startLevel(1);
  EXPECT_FALSE(controls());
  w.seconds(10.6);
  EXPECT_TRUE(controls());
}

TEST_F(Intro, APauseHoldsTheIntro) {
  startLevel(1);
  auto& a = dynamic_cast<StartPointsAnim&>(intro());
  w.seconds(5.0);
  gp().Pause();
  // Long enough to pass every step if the intro kept counting. After the resume it goes on from
  // 5.0 s: 5.9 s is still dark, 6.1 s is red.
  w.seconds(30.0);
  EXPECT_FALSE(a.RedLight1->activeSelf());
  gp().Resume();
  w.seconds(0.9);
  EXPECT_FALSE(a.RedLight1->activeSelf());
  w.seconds(0.2);
  EXPECT_TRUE(a.RedLight1->activeSelf());
}

}  // namespace
