// SPDX-License-Identifier: MIT
// The level's HUD and desktop conventions through the recording input backend, headless: what a
// player sees of the driving layouts and the speed, where a pointer lands at any window size,
// and what losing focus or hitting a hazard does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/ads/ad_service.h"
#include "platform/audio/audio_service.h"
#include "platform/input/recording_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"
#include "platform/vehiclekit/car_controller.h"
#include "platform/vehiclekit/mobile_controller.h"
#include "tests/level/level_fixture.h"

namespace {

using level_testing::LevelScene;
using platform::MobileController;
using platform::MobileControllerSetting;

class Hud : public LevelScene {
 protected:
  platform::RecordingInput rec;

  void SetUp() override {
    w.host().inputSystem().setBackend(&rec);
    w.host().settings().touchPads = platform::TouchPads::On;  // the pads, touch seen or not
    setKey("CameraChecking", 1);  // no intro: the driving controls are up at once
    startLevel(1);
    w.frames(2);
  }

  // Where the renderer draws a widget, in window pixels (y down): its canvas's mapping.
  platform::Widget::Rect drawnAt(const std::string& path) {
    const auto* widget = w.at(path).getComponent<platform::Widget>();
    const platform::Canvas* c = platform::canvasOf(*widget);
    const platform::Widget::Rect r = widget->screenRect();
    const glm::vec2 a = c->toWindow(r.min), b = c->toWindow(r.max);
    return {glm::min(a, b), glm::max(a, b)};
  }
  // A pointer pressed and lifted at the centre of where `path` is drawn.
  void tapDrawn(const std::string& path) {
    const platform::Widget::Rect r = drawnAt(path);
    rec.pointerDown((r.min + r.max) * 0.5f);
    w.frames(1);
    rec.pointerUp();
    w.frames(1);
  }
};

// Only the pads of the layout in use are on screen; the in-level control button switches them.
TEST_F(Hud, OnlyTheActiveLayoutsPadsAreShown) {
  struct Pads {
    bool left, right, wheel, gas, wheelGas;
  };
  auto expectPads = [&](Pads p, const char* when) {
    EXPECT_EQ(shown("VkCanvas/Left"), p.left) << when;
    EXPECT_EQ(shown("VkCanvas/Right"), p.right) << when;
    EXPECT_EQ(shown("VkCanvas/Wheel"), p.wheel) << when;
    EXPECT_EQ(shown("VkCanvas/Race"), p.gas) << when;
    EXPECT_EQ(shown("VkCanvas/WheelRace"), p.wheelGas) << when;
  };
  ASSERT_TRUE(w.at("VkCanvas").getComponent<platform::Canvas>()->isActiveAndEnabled());
  expectPads({true, true, false, true, false}, "touch buttons at start");
  tapDrawn("VkCanvas/SteerBtn");
  EXPECT_EQ(MobileControllerSetting::of(world()).mode, MobileController::SteeringWheel);
  expectPads({false, false, true, false, true}, "after the control button");
  tapDrawn("VkCanvas/TouchBtn");
  expectPads({true, true, false, true, false}, "after pressing it again");
}

// A pointer held on the wheel steers by where it is across the wheel; let go, it centres.
TEST_F(Hud, ThePointerSteersTheWheel) {
  tapDrawn("VkCanvas/SteerBtn");
  const platform::Widget::Rect r = drawnAt("VkCanvas/Wheel");
  const glm::vec2 mid = (r.min + r.max) * 0.5f;
  rec.pointerDown({r.max.x - 1.0f, mid.y});
  w.frames(1);
  const auto* wheel = w.at("VkCanvas/Wheel").getComponent<platform::SteeringWheel>();
  EXPECT_GT(wheel->input, 0.95f);
  rec.pointerMove({r.min.x + (r.max.x - r.min.x) * 0.25f, mid.y});
  w.frames(1);
  EXPECT_NEAR(wheel->input, -0.5f, 0.02f);
  rec.pointerUp();
  w.seconds(1.0);
  EXPECT_EQ(wheel->input, 0.0f);
}

TEST_F(Hud, TheSpeedometerReadsTheDrivenCarsSpeed) {
  auto* driven = car().getComponent<platform::CarController>();
  const auto& readout =
      w.at("GamePlayButtons/Speedometer/Readout").getComponent<platform::Text>()->text;
  auto shownSpeed = [&] { return std::to_string(std::lround(std::abs(driven->speed))); };
  ASSERT_LT(std::abs(driven->speed), 3.0f) << "settling at the start";
  EXPECT_EQ(readout, "0");
  driven->setKeyboardInput(1.0f, 0.0f, 0.0f);
  w.seconds(3.0);
  ASSERT_GT(driven->speed, 20.0f);
  EXPECT_EQ(readout, shownSpeed());
}

// A car that stands reads 0, though its body jiggles by a few km/h on its springs or against a
// rail; from walking pace up the readout is the speed, rounded, reversing too.
TEST_F(Hud, TheSpeedometerReadsZeroForAStandingCar) {
  auto* driven = car().getComponent<platform::CarController>();
  const auto& readout =
      w.at("GamePlayButtons/Speedometer/Readout").getComponent<platform::Text>()->text;
  w.world().time().timeScale = 0.0;  // no physics step: the written speed holds
  struct Case {
    float speed;
    const char* shown;
  };
  for (const Case& c : {Case{0.0f, "0"}, Case{1.4f, "0"}, Case{2.9f, "0"}, Case{-2.5f, "0"},
                        Case{3.2f, "3"}, Case{-12.6f, "13"}, Case{87.4f, "87"}}) {
    driven->speed = c.speed;
    w.frames(1);
    EXPECT_EQ(readout, c.shown) << c.speed;
  }
}

// At any window size the pause button stays in the top-right corner, scaled to fit, and a
// pointer where it is drawn presses it.
TEST_F(Hud, AResizedWindowKeepsAButtonUnderThePointerWhereItIsDrawn) {
  struct Size {
    float w, h, scale;
  };
  for (Size s : {Size{1280, 720, 1.0f}, Size{1920, 1080, 1.5f}, Size{800, 600, 0.625f},
                 Size{2560, 720, 1.0f}}) {
    SCOPED_TRACE(std::to_string(int(s.w)) + "x" + std::to_string(int(s.h)));
    rec.resize({s.w, s.h});
    w.frames(1);
    const platform::Widget::Rect r = drawnAt("GamePlayButtons/PauseButton");
    // Anchored 160 units in from the right edge (the camera button is in the corner) and 20
    // below the top, 130 x 60 units.
    EXPECT_NEAR(r.max.x, s.w - 160.0f * s.scale, 0.5f);
    EXPECT_NEAR(r.min.y, 20.0f * s.scale, 0.5f);
    EXPECT_NEAR(r.max.x - r.min.x, 130.0f * s.scale, 0.5f);
    ASSERT_EQ(timeScale(), 1.0);
    tapDrawn("GamePlayButtons/PauseButton");
    EXPECT_EQ(timeScale(), 0.0);
    EXPECT_TRUE(shown("LevelUI/PausePanel"));
    tapDrawn("LevelUI/PausePanel/Resume");
    EXPECT_EQ(timeScale(), 1.0);
  }
}

// The end-of-level panels and the large banner shown with them (drawn in window pixels, its
// size unscaled, in the bottom-right corner) do not cover each other at the window's first size
// or a larger one.
TEST_F(Hud, TheEndOfLevelPanelsLeaveTheLargeBannerClear) {
  const glm::vec2 banner = platform::AdService::Settings{}.largeBannerSize;
  for (glm::vec2 size : {glm::vec2(1280, 720), glm::vec2(1920, 1080)})
    for (const char* panel : {"LevelUI/RewardPanel", "LevelUI/LevelCompletePanel"}) {
      SCOPED_TRACE(std::string(panel) + " at " + std::to_string(int(size.x)));
      rec.resize(size);
      w.at(panel).setActive(true);
      w.frames(1);
      const platform::Widget::Rect r = drawnAt(panel);
      EXPECT_TRUE(r.max.x <= size.x - banner.x || r.max.y <= size.y - banner.y)
          << "the panel reaches " << r.max.x << ", " << r.max.y;
      w.at(panel).setActive(false);
    }
}

TEST_F(Hud, LosingFocusPausesThroughThePauseButtonAndMutes) {
  rec.setFocused(false);
  w.frames(1);
  EXPECT_EQ(timeScale(), 0.0);
  EXPECT_TRUE(shown("LevelUI/PausePanel"));
  EXPECT_TRUE(w.host().audio().muted);
  rec.setFocused(true);
  w.frames(1);
  EXPECT_FALSE(w.host().audio().muted);
  EXPECT_TRUE(shown("LevelUI/PausePanel"));  // the player resumes, not the focus
}

// A failed level's clock already stands: no pause panel is put over the fail panel.
TEST_F(Hud, LosingFocusOnTheFailPanelOpensNoPausePanel) {
  gp().LevelFail();
  w.frames(1);
  rec.setFocused(false);
  w.frames(2);
  EXPECT_TRUE(shown("LevelUI/LevelFailPanel"));
  EXPECT_FALSE(shown("LevelUI/PausePanel"));
}

TEST_F(Hud, ACrashZoneAndFireShakeThePad) {
  startLevel(4);  // a level with burning barrels by the road
  ASSERT_TRUE(rec.rumbles().empty());
  enter("GameOver");
  w.frames(1);
  ASSERT_EQ(rec.rumbles().size(), 1u);
  EXPECT_GT(rec.rumbles()[0].low, 0.5f);
  enter("fire");
  w.frames(1);
  EXPECT_EQ(rec.rumbles().size(), 2u);
}

}  // namespace

namespace {

// F3 shows the frame-time overlay, whose figures follow the frames; F3 again hides it.
TEST_F(Hud, F3TogglesTheFrameTimeOverlay) {
  EXPECT_FALSE(shown("FrameStats/Panel"));
  rec.hold(platform::Key::FrameStats, true);
  w.frames(1);
  rec.hold(platform::Key::FrameStats, false);
  w.seconds(0.6);
  ASSERT_TRUE(shown("FrameStats/Panel"));
  // 60 frames a second headless; no renderer, so no draw calls.
  EXPECT_EQ(w.at("FrameStats/Panel/Label").getComponent<platform::Text>()->text,
            "60 fps   16.7 ms   0 draws");
  rec.hold(platform::Key::FrameStats, true);
  w.frames(1);
  EXPECT_FALSE(shown("FrameStats/Panel"));
}

}  // namespace

namespace {

// A drop from eight metres lands at about 12 m/s: one short shake. Settling on the start pad
// (the tests above) lands far softer and shakes nothing.
TEST_F(Hud, AHardLandingShakesThePadOnce) {
  ASSERT_TRUE(rec.rumbles().empty());
  platform::Transform& t = car().transform();
  t.setPosition(t.position() + glm::vec3(0.0f, 8.0f, 0.0f));
  w.seconds(2.5);
  ASSERT_EQ(rec.rumbles().size(), 1u);
  EXPECT_NEAR(rec.rumbles()[0].seconds, 0.25, 1e-9);
}

}  // namespace
