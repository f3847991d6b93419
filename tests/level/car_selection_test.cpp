// SPDX-License-Identifier: MIT
// CarSelection on a small six-slot scene: which car is activated and bound, nitro and brake
// feedback values, the camera button, the drag rule as a table and through the kit's hook, and
// doing nothing when no car is bound.
#include "level/car_selection.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "level/camera_change.h"
#include "platform/engine/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/vehiclekit/engine_sound.h"
#include "platform/vehiclekit/on_screen_controls.h"
#include "state/selection.h"
#include "tests/support/test_world.h"

namespace {

using platform::CarController;
using platform::ChaseCamera;
using platform::SceneObject;
using Direction = CarController::Direction;

// A six-car scene is built in code, a car number is chosen, and one frame lets CarSelection start
// and bind that car to itself and to the chase camera. The tests then call its button methods and
// compare the car, camera, nitro object, brake light and log with fixed values. The drag rule is
// checked twice: directly as a table, then through frames in which the kit applies it to the car's
// body. The chosen number is static and outlives a test, so each scene sets it afresh.
const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};
// Expected while the brake is on; grey is expected after the start and again after the release.
const glm::vec4 kWhite{1.0f};

struct Slots {
  testing_support::TestWorld w;
  std::array<SceneObject*, 6> cars{};
  std::array<CameraChange*, 6> views{};
  ChaseCamera* cam = nullptr;
  SceneObject* nitro = nullptr;
  platform::Material* light = nullptr;
  CarSelection* sel = nullptr;

  explicit Slots(int carNumber) {
    SceneObject& chase = w.object("Chase");
    cam = &chase.addComponent<ChaseCamera>();
    SceneObject& mats = w.object("BrakeLight");
    light = &mats.addComponent<platform::Material>();
    // Neither grey nor white, so a grey read after the start must have been written by
    // CarSelection.
    light->color = {0.2f, 0.9f, 0.2f, 1.0f};
    for (int i = 0; i < 6; ++i) {
      SceneObject& car = w.object("Car" + std::to_string(i + 1));
      car.addComponent<platform::Rigidbody>();
      car.addComponent<CarController>();
      car.addComponent<platform::EngineSound>();
      CameraChange& v = car.addComponent<CameraChange>();
      // Each car has three hidden views of its own, while all six share the chase camera as their
      // main one.
      for (int k = 1; k <= 3; ++k) {
        SceneObject& c = w.object("cam" + std::to_string(k), &car);
        c.setActive(false);
        (k == 1 ? v.cam1 : k == 2 ? v.cam2 : v.cam3) = &c;
      }
      v.mainCam = &chase;
      cars[i] = &car;
      views[i] = &v;
    }
    nitro = &w.object("Nitro");
    nitro->setActive(false);
    SceneObject& pads = w.object("Pads");
    pads.addComponent<platform::DrivingButtons>();
    SceneObject& s = w.object("CarSelection");
    sel = &s.addComponent<CarSelection>();
    // Pointers to the named fields let one loop fill them by index: slots[2] is car3 and takes
    // cars[2].
    platform::Handle<SceneObject>* slots[] = {&sel->car1, &sel->car2, &sel->car3,
                                              &sel->car4, &sel->car5, &sel->car6};
    platform::Handle<CameraChange>* cams[] = {&sel->Cams_1, &sel->Cams_2, &sel->Cams_3,
                                              &sel->Cams_4, &sel->Cams_5, &sel->Cams_6};
    for (int i = 0; i < 6; ++i) {
      *slots[i] = cars[i];
      *cams[i] = views[i];
    }
    sel->myCam = cam;
    sel->ParticalEffect = nitro;
    sel->car1_Blight = light;
    // Has to be set before the frame below, in which CarSelection starts and picks its car.
    MainMenuSelection::carNumber = carNumber;
    w.frames(1);
  }
  // Takes the slot number, 1 to 6, not the array index: controller(3) reads cars[2].
  CarController* controller(int n) const { return cars[n - 1]->getComponent<CarController>(); }
  // Looks for a whole line, matched exactly, anywhere in the log so far.
  bool logged(const std::string& line) {
    for (const auto& l : w.host().log().lines())
      if (l == line) return true;
    return false;
  }
};

class Activation : public testing::TestWithParam<int> {};

TEST_P(Activation, OnlyTheChosenSlotIsActiveAndBound) {
  const int n = GetParam();
  Slots s(n);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(s.cars[i - 1]->activeSelf(), i == n) << "slot " << i;
  EXPECT_EQ(s.sel->myCar.get(), s.controller(n));
  EXPECT_EQ(s.cam->playerCar.get(), s.controller(n));
  EXPECT_TRUE(s.sel->isGameStarted);
  EXPECT_EQ(CarSelection::Instance.get(), s.sel);
  EXPECT_EQ(s.light->getColor("_Color"), kGrey);
  EXPECT_EQ(s.cars[n - 1]->getComponent<platform::EngineSound>()->character, n)
      << "the chosen car's engine voice is its own";
}

// The end of the range is excluded, so the slots run from 1 to 6.
INSTANTIATE_TEST_SUITE_P(CarSelection, Activation, testing::Range(1, 7));

// The values lie just below, just above and further below the valid slots. Every car stays active,
// because with no match none is switched off. The empty log shows that the brake methods return
// before they write their line. The light still turns grey, so its reset does not depend on a
// bound car.
TEST(CarSelection, ACarNumberOutsideTheSlotsBindsNothingAndTheOperationsDoNothing) {
  for (int n : {0, 7, -1}) {
    Slots s(n);
    for (SceneObject* car : s.cars) EXPECT_TRUE(car->activeSelf());  // the scene's own state
    EXPECT_FALSE(s.sel->myCar);
    EXPECT_FALSE(s.cam->playerCar);
    const float top = s.controller(1)->topSpeed;
    s.sel->NitroSpeed_Down();
    s.sel->BrakesApplied();
    s.sel->NitroSpeed_Up();
    s.sel->BrakesbtnRelease();
    s.sel->CamChange();
    EXPECT_FLOAT_EQ(s.controller(1)->topSpeed, top);
    EXPECT_FLOAT_EQ(s.cam->minFov, 50.0f);
    EXPECT_FLOAT_EQ(s.cam->maxFov, 70.0f);
    EXPECT_FALSE(s.nitro->activeSelf());
    EXPECT_EQ(s.light->getColor("_Color"), kGrey);
    EXPECT_TRUE(s.w.host().log().lines().empty());
    EXPECT_EQ(s.views[0]->camNo, 1);
  }
}

TEST(CarSelection, NitroPressAndReleaseWriteTheirValuesOutright) {
  Slots s(1);
  CarController& car = *s.controller(1);
  // These differ from what either button writes. Release gives 100 and 2000, not 150 and 3000, so
  // it sets fixed values and does not restore those from before the press.
  car.topSpeed = 150.0f;
  car.engineTorque = 3000.0f;
  struct Step {
    bool press;
    float top, speed, torque, maxFov, minFov;
  };
  // The repeated press must give the same numbers as the first: the boost is assigned, not added
  // on top.
  for (const Step& st : {Step{true, 240, 220, 6000, 90, 80}, Step{true, 240, 220, 6000, 90, 80},
                         Step{false, 100, 100, 2000, 70, 50}}) {
    // Reset before each step so that the speed must come from the call: 12 jumps to 220 on a press
    // and to 100 on the release.
    car.speed = 12.0f;
    st.press ? s.sel->NitroSpeed_Down() : s.sel->NitroSpeed_Up();
    EXPECT_FLOAT_EQ(car.topSpeed, st.top);
    EXPECT_FLOAT_EQ(car.speed, st.speed);
    EXPECT_FLOAT_EQ(car.engineTorque, st.torque);
    EXPECT_FLOAT_EQ(s.cam->maxFov, st.maxFov);
    EXPECT_FLOAT_EQ(s.cam->minFov, st.minFov);
    EXPECT_EQ(s.nitro->activeSelf(), st.press);
  }
}

TEST(CarSelection, BrakeFeedbackWidensTheViewOnlyAboveFifty) {
  struct Case {
    float speed, maxFov, minFov;
  };
  // The limit is strict: at exactly 50 the nitro view of 80 to 90 stays, at 50.01 it becomes 65 to
  // 73. The light and the log line follow the brake at any speed.
  for (const Case& c : {Case{50.0f, 90, 80}, Case{50.01f, 73, 65}, Case{0.0f, 90, 80}}) {
    Slots s(1);
    s.sel->NitroSpeed_Down();  // 80 to 90, so "left as it was" shows
    s.controller(1)->speed = c.speed;
    s.sel->BrakesApplied();
    EXPECT_FLOAT_EQ(s.cam->maxFov, c.maxFov) << c.speed;
    EXPECT_FLOAT_EQ(s.cam->minFov, c.minFov) << c.speed;
    EXPECT_EQ(s.light->getColor("_Color"), kWhite);
    EXPECT_TRUE(s.logged("Brakes Are Applied"));
    // The release writes 50 to 70 in every case, so it also ends the nitro view that a slow brake
    // press left in place.
    s.sel->BrakesbtnRelease();
    EXPECT_FLOAT_EQ(s.cam->maxFov, 70.0f);
    EXPECT_FLOAT_EQ(s.cam->minFov, 50.0f);
    EXPECT_EQ(s.light->getColor("_Color"), kGrey);
    EXPECT_TRUE(s.logged("Brakes Are Rleased"));
  }
}

TEST(CarSelection, TheCameraButtonCyclesOnlyTheChosenCarsViews) {
  Slots s(3);
  s.sel->CamChange();
  s.sel->CamChange();
  // Index 2 is the third car: two presses take its number from 1 to 3, and the others stay at 1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.views[i]->camNo, i == 2 ? 3 : 1) << "car " << i + 1;
}

TEST(CarSelection, ThePressFlagsFollowTheButtons) {
  Slots s(1);
  s.sel->RacePressFun();
  s.sel->brakePressFun();
  EXPECT_TRUE(s.sel->isRaceBtnPress);
  EXPECT_TRUE(s.sel->isBrakePress);
  s.sel->RaceReleaseFun();
  s.sel->brakeReleaseFun();
  EXPECT_FALSE(s.sel->isRaceBtnPress);
  EXPECT_FALSE(s.sel->isBrakePress);
}

// One input of the drag rule with its expected answer. When matches is false the drag field is not
// compared. PrintTo lets GoogleTest name a failing row in words.
struct DragRow {
  bool started, brake, race;
  Direction direction;
  float speed;
  bool matches;
  float drag;
  friend void PrintTo(const DragRow& r, std::ostream* os) {
    *os << (r.started ? "started" : "not started") << (r.brake ? ", brake" : "")
        << (r.race ? ", race" : "")
        << (r.direction == Direction::Forward ? ", forward" : ", reverse") << ", speed " << r.speed;
  }
};

class DragRule : public testing::TestWithParam<DragRow> {};

TEST_P(DragRule, FirstMatchingRowWins) {
  const DragRow& r = GetParam();
  Slots s(1);
  // Written after the scene has started, because the start itself sets isGameStarted to true.
  s.sel->isGameStarted = r.started;
  s.sel->isBrakePress = r.brake;
  s.sel->isRaceBtnPress = r.race;
  // No row yields a negative drag, so a match that forgot to write its result would fail the
  // comparison.
  float drag = -1.0f;
  EXPECT_EQ(CarSelection::dragFor(*s.sel, r.direction, r.speed, drag), r.matches);
  if (r.matches) {
    EXPECT_FLOAT_EQ(drag, r.drag);
  }
}

INSTANTIATE_TEST_SUITE_P(CarSelection, DragRule,
                         testing::Values(
                             // 1: brake held going forward, whatever else holds
                             DragRow{true, true, false, Direction::Forward, 0.0f, true, 3.5f},
                             DragRow{false, true, true, Direction::Forward, 80.0f, true, 3.5f},
                             // 2: not started
                             DragRow{false, false, true, Direction::Forward, 10.0f, true, 3.5f},
                             DragRow{false, true, false, Direction::Reverse, 10.0f, true, 3.5f},
                             // 3: brake held (so reversing) above 0.1, race or not
                             DragRow{true, true, false, Direction::Reverse, 0.11f, true, 0.05f},
                             DragRow{true, true, true, Direction::Reverse, 5.0f, true, 0.05f},
                             // 4 and 5: race without brake
                             DragRow{true, false, true, Direction::Reverse, 0.0f, true, 3.5f},
                             DragRow{true, false, true, Direction::Forward, 0.0f, true, 0.05f},
                             // 6: nothing matches
                             DragRow{true, true, false, Direction::Reverse, 0.1f, false, 0.0f},
                             DragRow{true, true, true, Direction::Reverse, 0.05f, false, 0.0f},
                             DragRow{true, false, false, Direction::Forward, 50.0f, false, 0.0f},
                             DragRow{true, false, false, Direction::Reverse, 50.0f, false, 0.0f}));

TEST(CarSelection, TheKitAppliesTheDragRuleToTheCarsBodyAndKeepsTheLastValue) {
  Slots s(1);
  CarController& car = *s.controller(1);
  platform::Rigidbody& body = *car.rigidbody();
  // A value the rule never gives, so any write to the drag would show.
  body.drag = 1.25f;
  s.w.frames(1);
  EXPECT_FLOAT_EQ(body.drag, 1.25f);  // no row matches: unchanged
  s.sel->RacePressFun();
  s.w.frames(1);
  EXPECT_FLOAT_EQ(body.drag, 0.05f);
  // Race is still held, so turning to reverse moves the match from row 5 to row 4 and the drag
  // from 0.05 to 3.5.
  car.setDirection(Direction::Reverse);
  s.w.frames(1);
  EXPECT_FLOAT_EQ(body.drag, 3.5f);
  s.sel->RaceReleaseFun();
  car.setDirection(Direction::Forward);
  s.w.frames(1);
  EXPECT_FLOAT_EQ(body.drag, 3.5f);  // released: the last matching row's drag stays
  // Brake going forward is row 1, which also gives 3.5, so the number does not move.
  s.sel->brakePressFun();
  s.w.frames(1);
  EXPECT_FLOAT_EQ(body.drag, 3.5f);
  // Even all-zero input counts as keyboard control. Race held going forward would otherwise bring
  // the drag down to 0.05 in the next frame; it stays at 3.5.
  car.setKeyboardInput(0, 0, 0);  // keyboard input: the rule is not run
  s.sel->brakeReleaseFun();
  s.sel->RacePressFun();
  s.w.frames(1);
  EXPECT_FLOAT_EQ(body.drag, 3.5f);
}

}  // namespace
