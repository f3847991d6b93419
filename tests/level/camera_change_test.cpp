// SPDX-License-Identifier: MIT
// The per-car view cycle and GamePlay's control-scheme switch.
#include "level/camera_change.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "level/game_play.h"
#include "platform/save/save_store.h"
#include "platform/vehiclekit/mobile_controller.h"
#include "tests/support/test_world.h"

namespace {

using platform::SceneObject;

// One car's four cameras are set up with just the chase view active, and the tests press the view
// button and look at which camera is left on. The first frame runs the component's start, so
// presses begin from view number 1. The control-scheme test at the end uses a world of its own and
// follows one switch through the save key, the gas button, the controller mode and the two scheme
// buttons.
struct Views {
  testing_support::TestWorld w;
  std::array<SceneObject*, 4> cams{};  // cam1, cam2, cam3, mainCam
  CameraChange* change = nullptr;
  Views() {
    SceneObject& car = w.object("Car");
    change = &car.addComponent<CameraChange>();
    for (int i = 0; i < 4; ++i) {
      cams[i] = &w.object(i < 3 ? "cam" + std::to_string(i + 1) : "Chase");
      cams[i]->setActive(i == 3);
    }
    change->cam1 = cams[0];
    change->cam2 = cams[1];
    change->cam3 = cams[2];
    change->mainCam = cams[3];
    change->camNo = 3;  // the start puts it back to 1
    w.frames(1);
  }
  // Returns the index of the one active camera, or -2 when none or several are on. With cam1 and
  // the chase view both active the count is 2, so the result is -2 and matches no expected index.
  int shown() const {
    int which = -1, count = 0;
    for (int i = 0; i < 4; ++i)
      if (cams[i]->activeSelf()) which = i, ++count;
    return count == 1 ? which : -2;
  }
};

TEST(CameraChange, FivePressesRunThroughTheViewsAndStartAgain) {
  Views v;
  EXPECT_EQ(v.change->camNo, 1);
  EXPECT_EQ(v.shown(), 3);
  // The number names the view the next press will show: at 1 a press shows cam1, index 0. The
  // fifth press shows cam1 again and leaves the number at 2.
  const int expected[] = {0, 1, 2, 3, 0};
  for (int i = 0; i < 5; ++i) {
    v.change->CamChangeMethod();
    EXPECT_EQ(v.shown(), expected[i]) << "press " << i + 1;
  }
  EXPECT_EQ(v.change->camNo, 2);
  EXPECT_EQ(v.w.host().log().lines().size(), 5u);
  EXPECT_EQ(v.w.host().log().lines()[0], "Change Camera");
}

TEST(CameraChange, AnyOtherViewNumberChangesNothingButStillLogs) {
  Views v;
  // 7 belongs to no view, so the chase camera stays on and the number is not wrapped back into
  // range.
  v.change->camNo = 7;
  v.change->CamChangeMethod();
  EXPECT_EQ(v.change->camNo, 7);
  EXPECT_EQ(v.shown(), 3);
  ASSERT_EQ(v.w.host().log().lines().size(), 1u);
  EXPECT_EQ(v.w.host().log().lines()[0], "Change Camera");
}

TEST(GamePlayControl, TwoSwitchesFromAMissingKeyGoToTheWheelAndBack) {
  using platform::MobileController;
  using platform::MobileControllerSetting;
  testing_support::TestWorld w;
  SceneObject& steer = w.object("SteerBtn");
  SceneObject& touch = w.object("TouchBtn");
  auto& nos1 = w.object("nos1").addComponent<platform::ButtonControl>();
  auto& nos2 = w.object("nos2").addComponent<platform::ButtonControl>();
  auto& pads = w.object("Pads").addComponent<platform::DrivingButtons>();
  GamePlay& gp = w.object("GamePlay").addComponent<GamePlay>();
  gp.SteerBtn = &steer;
  gp.TouchBtn = &touch;
  gp.nos1 = &nos1;
  gp.nos2 = &nos2;
  gp.obj = &pads;
  // A key that was never saved reads as 0, the touch-button scheme, so the first switch goes to
  // the wheel.
  ASSERT_EQ(w.save().get("control"), 0);
  struct Step {
    int key;
    platform::ButtonControl* gas;
    MobileController mode;
    bool steerShown, touchShown;
    std::size_t switchLines;
  };
  // The steps run in order on the same GamePlay, the second starting from what the first saved.
  // Lines are counted over the whole log, so the 1 in the second row means that switching back
  // logs nothing more.
  for (const Step& s : {Step{1, &nos2, MobileController::SteeringWheel, false, true, 1},
                        Step{0, &nos1, MobileController::TouchButtons, true, false, 1}}) {
    gp.ChangeControl();
    EXPECT_EQ(w.save().get("control"), s.key);
    EXPECT_EQ(pads.gasButton.get(), s.gas);
    EXPECT_EQ(MobileControllerSetting::of(w.world()).mode, s.mode);
    EXPECT_EQ(steer.activeSelf(), s.steerShown);
    EXPECT_EQ(touch.activeSelf(), s.touchShown);
    std::size_t lines = 0;
    for (const auto& l : w.log().lines()) lines += l == "Switch Control";
    EXPECT_EQ(lines, s.switchLines);
  }
  gp.CamInputDown();
  gp.CamInputUp();
}

}  // namespace
