// SPDX-License-Identifier: MIT
// The car's input step: which input it reads, the hook, the gradual gas button, steering by
// buttons or wheel, the brake control that backs up at a standstill, and the speed value.
#include <gtest/gtest.h>

#include "platform/input/recording_input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"
#include "platform/vehiclekit/mobile_controller.h"
#include "platform/vehiclekit/on_screen_controls.h"
#include "tests/platform/vehiclekit/proving_ground.h"

namespace {

using kittest::ProvingGround;
using platform::ButtonControl;
using platform::CarController;
using platform::MobileController;
using platform::MobileControllerSetting;

ButtonControl& pad(ProvingGround& g, const char* name) {
  return *g.w.at(std::string("VkCanvas/") + name).getComponent<ButtonControl>();
}

// Counts the hook's calls in place of the game's drag rule.
struct CountingHook {
  int calls = 0;
  explicit CountingHook(ProvingGround& g) {
    CarController::setInputStepHook(g.w.world(), [this](CarController&) { ++calls; });
  }
};

// The window fills the input state before a frame; that frame's fixed step already drives.
TEST(CarInput, AKeyPressedBeforeAFrameActsInThatFramesPhysics) {
  ProvingGround g;
  g.placeAt({0, 0.72f, 0});
  platform::World& w = g.w.world();
  const std::uint64_t steps = w.time().fixedSteps;
  g.w.host().input().throttle = 1.0f;
  g.w.host().step(w.time().fixedDeltaTime);  // one frame, long enough for a fixed step
  ASSERT_GT(w.time().fixedSteps, steps);
  const auto* body = g.car->getComponent<platform::Rigidbody>();
  const float along = glm::dot(body->velocity(), g.car->transform().forward()) * 3.6f;
  EXPECT_GT(along, 0.2f) << "the engine pushed in the frame the key was down";
}

TEST(CarInput, AWrittenSpeedHoldsUntilTheNextFixedStep) {
  ProvingGround g;
  g.w.seconds(0.5);
  g.controller->speed = 220.0f;
  g.w.world().time().timeScale = 0.0;  // no fixed step
  g.w.frames(3);
  EXPECT_FLOAT_EQ(g.controller->speed, 220.0f);
  g.w.world().time().timeScale = 1.0;
  g.w.frames(2);
  EXPECT_LT(g.controller->speed, 1.0f);
}

TEST(CarInput, TheHookRunsOnlyWhileTheOnScreenControlsDrive) {
  ProvingGround g;
  CountingHook hook(g);
  g.w.frames(10);
  EXPECT_EQ(hook.calls, 10);
  EXPECT_TRUE(g.controller->usingOnScreenInput());
  g.controller->setKeyboardInput(0.5f, 0, 0);
  g.w.frames(10);
  EXPECT_EQ(hook.calls, 10);
  EXPECT_FALSE(g.controller->usingOnScreenInput());
  g.controller->clearKeyboardInput();
  g.w.frames(1);
  EXPECT_EQ(hook.calls, 11);
  g.w.at("VkCanvas").setActive(false);  // controls hidden: no input at all, no hook
  g.w.frames(5);
  EXPECT_EQ(hook.calls, 11);
}

TEST(CarInput, TwoRunsInOneProcessKeepTheirOwnButtonsHookAndLayout) {
  ProvingGround a, b;
  CountingHook hook(a);
  MobileControllerSetting::of(a.w.world()).mode = MobileController::SteeringWheel;
  EXPECT_EQ(MobileControllerSetting::of(b.w.world()).mode, MobileController::TouchButtons);
  a.w.frames(3);
  b.w.frames(3);
  EXPECT_EQ(hook.calls, 3) << "only the first run's car runs the counting hook";
  ASSERT_NE(platform::DrivingButtons::active(a.w.world()), nullptr);
  EXPECT_EQ(&platform::DrivingButtons::active(a.w.world())->world(), &a.w.world());
  EXPECT_EQ(&platform::DrivingButtons::active(b.w.world())->world(), &b.w.world());
}

TEST(CarInput, TheGasButtonIsAGradualAccelerator) {
  ProvingGround g;
  pad(g, "Race").pressed = true;
  g.w.frames(2);
  EXPECT_GT(g.controller->throttleInput(), 0.0f);
  EXPECT_LT(g.controller->throttleInput(), 0.1f);
  g.w.seconds(0.5);
  EXPECT_FLOAT_EQ(g.controller->throttleInput(), 1.0f);
  g.w.seconds(2);
  EXPECT_GT(g.controller->speed, 10.0f);
  pad(g, "Race").pressed = false;
  g.w.frames(3);
  EXPECT_GT(g.controller->throttleInput(), 0.0f);
  g.w.seconds(0.3);
  EXPECT_FLOAT_EQ(g.controller->throttleInput(), 0.0f);
}

TEST(CarInput, AUiButtonHeldOnTheSameObjectCountsAsPressed) {
  ProvingGround g;
  auto* button = g.w.at("VkCanvas/Race").getComponent<platform::Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(pad(g, "Race").held());
  button->pointerDown();
  EXPECT_TRUE(pad(g, "Race").held());
  button->pointerUp(true);
  EXPECT_FALSE(pad(g, "Race").held());
}

TEST(CarInput, SteeringFollowsTheMobileControllerSetting) {
  ProvingGround g;
  g.w.at("VkCanvas/Wheel").setActive(true);  // shown in the steering-wheel scheme
  auto* wheel = g.w.at("VkCanvas/Wheel").getComponent<platform::SteeringWheel>();
  pad(g, "Right").pressed = true;
  wheel->pressed = true;
  wheel->input = -0.5f;
  struct Case {
    MobileController mode;
    float steer;
  };
  for (const Case& c :
       {Case{MobileController::TouchButtons, 1.0f}, Case{MobileController::SteeringWheel, -0.5f}}) {
    MobileControllerSetting::of(g.w.world()).mode = c.mode;
    g.w.frames(1);
    EXPECT_FLOAT_EQ(g.controller->steerInput(), c.steer);
  }
  wheel->pressed = false;
  g.w.seconds(0.5);
  EXPECT_FLOAT_EQ(g.controller->steerInput(), 0.0f);  // the wheel springs back
}

// One mouse, gas and steering at once: held down on the gas pad, it steers by sliding sideways
// from where it went down; a press elsewhere does not steer, and letting go centres it.
TEST(CarInput, TheMouseHeldOnThePedalSteersBySliding) {
  ProvingGround g;
  platform::RecordingInput rec;
  g.w.host().inputSystem().setBackend(&rec);
  MobileControllerSetting::of(g.w.world()).mode = MobileController::TouchButtons;
  auto centre = [&](const char* name) {
    const auto& wd = *g.w.at(std::string("VkCanvas/") + name).getComponent<platform::Widget>();
    return platform::canvasOf(wd)->toWindow(platform::widgetCentre(wd));
  };
  const float scale =
      platform::canvasOf(*g.w.at("VkCanvas/Race").getComponent<platform::Widget>())->scale();
  struct Case {
    const char* pressOn;
    float slide;  // layout units, + right
    float steer;
  } cases[] = {{"Race", 80.0f, 0.5f},
               {"Race", -400.0f, -1.0f},
               {"Brake", 40.0f, 0.25f},
               {"CameraButton", 80.0f, 0.0f}};
  for (const Case& c : cases) {
    const glm::vec2 from = centre(c.pressOn);
    rec.pointerDown(from);
    g.w.frames(1);
    rec.pointerMove(from + glm::vec2(c.slide * scale, 0.0f));
    g.w.frames(3);  // the car reads its input in the next fixed step
    EXPECT_NEAR(g.controller->steerInput(), c.steer, 1e-4) << c.pressOn << " " << c.slide;
    if (std::string(c.pressOn) == "Race") {
      EXPECT_TRUE(pad(g, "Race").held());
    }
    rec.pointerUp();
    g.w.frames(3);
    EXPECT_FLOAT_EQ(g.controller->steerInput(), 0.0f);
  }
  g.w.host().inputSystem().setBackend(nullptr);
}

TEST(CarInput, TheBrakeControlStopsTheCarThenBacksItUp) {
  ProvingGround g;
  pad(g, "Race").pressed = true;
  g.w.seconds(3);
  pad(g, "Race").pressed = false;
  pad(g, "Brake").pressed = true;
  g.w.frames(1);
  EXPECT_EQ(g.controller->direction(), CarController::Direction::Forward);
  EXPECT_FLOAT_EQ(g.controller->brakeAmount(), 1.0f);
  g.w.seconds(4);
  EXPECT_EQ(g.controller->direction(), CarController::Direction::Reverse);
  EXPECT_LT(g.controller->forwardSpeed(), -5.0f);
  EXPECT_LE(g.controller->speed, g.controller->reverseTopSpeed);
  pad(g, "Brake").pressed = false;
  pad(g, "Race").pressed = true;  // gas while backing up brakes first, then goes forward
  g.w.seconds(3);
  EXPECT_EQ(g.controller->direction(), CarController::Direction::Forward);
  EXPECT_GT(g.controller->forwardSpeed(), 1.0f);
}

TEST(CarInput, NegativeKeyboardThrottleReverses) {
  ProvingGround g;
  g.controller->setKeyboardInput(-1, 0, 0);
  g.w.seconds(3);
  EXPECT_EQ(g.controller->direction(), CarController::Direction::Reverse);
  EXPECT_LT(g.pos().z, -3.0f);
  EXPECT_LE(g.controller->speed, g.controller->reverseTopSpeed);
}

}  // namespace

namespace {

TEST(CarInput, TheHandbrakeKeyLocksTheRearWheels) {
  float dropped[2];
  for (int held = 0; held < 2; ++held) {
    ProvingGround g;
    g.controller->setKeyboardInput(1, 0, 0);
    g.w.seconds(5);
    g.controller->setKeyboardInput(0, 0, 0);
    g.w.host().input().setHeld(platform::Key::Handbrake, held == 1);
    const float before = g.controller->speed;
    g.w.seconds(1);
    dropped[held] = before - g.controller->speed;
  }
  EXPECT_LT(dropped[0], 6.0f);   // coasting
  EXPECT_GT(dropped[1], 15.0f);  // two locked wheels
}

}  // namespace
