// SPDX-License-Identifier: MIT
// Buttons: what their bindings call, and which button a pointer reaches when widgets overlap.
#include "platform/ui/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/reflection.h"
#include "platform/input/recording_input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/key_shortcut.h"
#include "platform/ui/panel_card.h"
#include "platform/ui/pointer.h"
#include "tests/support/test_world.h"

using platform::Button;
using platform::Canvas;
using platform::Image;
using platform::SceneObject;
using testing_support::TestWorld;

class ButtonProbe : public platform::Behaviour {
 public:
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void Say(const std::string& t) { calls.push_back("Say " + t); }
  void Down() { calls.push_back("Down"); }
  void Up() { calls.push_back("Up"); }
};
STUNTDRIVE_REFLECT(ButtonProbe) {
  r.operation("Hit", &ButtonProbe::Hit);
  r.operation("Say", &ButtonProbe::Say);
  r.operation("Down", &ButtonProbe::Down);
  r.operation("Up", &ButtonProbe::Up);
}

namespace {

[[maybe_unused]] const bool probeRegistered = (stuntdriveRegisterButtonProbe(), true);

// A canvas with one button in the middle of the screen, bound to a probe.
struct OneButton : testing::Test {
  TestWorld w;
  SceneObject* canvas = nullptr;
  SceneObject* target = nullptr;
  ButtonProbe* probe = nullptr;
  Button* button = nullptr;
  glm::vec2 centre{640.0f, 360.0f};

  void SetUp() override {
    target = &w.object("Target");
    probe = &target->addComponent<ButtonProbe>();
    canvas = &w.object("Canvas");
    canvas->addComponent<Canvas>();
    button = &addButton("Button", *canvas, {200, 80});
    button->clickTarget = target;
    button->clickClass = "ButtonProbe";
    button->clickOperation = "Hit";
    button->pressTarget = target;
    button->pressClass = "ButtonProbe";
    button->pressOperation = "Down";
    button->releaseTarget = target;
    button->releaseClass = "ButtonProbe";
    button->releaseOperation = "Up";
    w.frames(1);
  }
  Button& addButton(const std::string& name, SceneObject& parent, glm::vec2 size) {
    SceneObject& o = w.object(name, &parent);
    o.addComponent<Image>().size = size;
    return o.addComponent<Button>();
  }
  Image& cover(glm::vec2 size, bool raycast = true) {
    Image& img = w.object("Cover", canvas).addComponent<Image>();
    img.size = size;
    img.raycastTarget = raycast;
    return img;
  }
  void tapAtCentre() {
    if (Button* b = platform::buttonAt(w.world(), centre)) b->tap();
  }
};

TEST_F(OneButton, TapCallsPressReleaseThenClick) {
  tapAtCentre();
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down", "Up", "Hit"}));
}

TEST_F(OneButton, ReleaseAwayFromTheButtonIsNoClick) {
  button->pointerDown();
  EXPECT_TRUE(button->pressed());
  button->pointerUp(false);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down", "Up"}));
  button->pointerUp(true);  // no press pending: nothing
  EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(OneButton, CoveringImageTakesThePointerUnlessItLetsPressesThrough) {
  cover({400, 400});
  EXPECT_EQ(platform::buttonAt(w.world(), centre), nullptr);
  tapAtCentre();
  EXPECT_TRUE(probe->calls.empty());
}

TEST_F(OneButton, DecorationThatLetsPressesThroughDoesNotBlock) {
  cover({400, 400}, false);
  EXPECT_EQ(platform::buttonAt(w.world(), centre), button);
}

// A panel drawn as a card over the button: the card takes the press though its panel's own
// sheet lets presses through, the card's own buttons take theirs, and clear of the card the
// button under the panel is reached as before.
TEST_F(OneButton, APanelsCardTakesThePointerFromWhatLiesUnderIt) {
  SceneObject& panel = w.object("Panel", canvas);
  Image& sheet = panel.addComponent<Image>();
  sheet.stretch = true;
  sheet.raycastTarget = false;
  platform::PanelCard& card = panel.addComponent<platform::PanelCard>();
  Button& yes = addButton("Yes", panel, {100, 40});
  Button& no = addButton("No", panel, {100, 40});
  yes.object().getComponent<Image>()->position = {0, 100};
  no.object().getComponent<Image>()->position = {0, -100};
  // The card spans 236..484 up the screen, over the button at 320..400.
  EXPECT_EQ(platform::buttonAt(w.world(), centre), nullptr) << "the card, over the button";
  EXPECT_EQ(platform::buttonAt(w.world(), centre + glm::vec2(0, 100)), &yes);
  EXPECT_EQ(platform::buttonAt(w.world(), centre - glm::vec2(0, 100)), &no);
  card.around = {&yes.object()};  // only round YES: 416..504
  EXPECT_EQ(platform::buttonAt(w.world(), centre), button) << "clear of the card";
  card.around.clear();
  card.setEnabled(false);
  EXPECT_EQ(platform::buttonAt(w.world(), centre), button) << "no card";
}

TEST_F(OneButton, PressOnTheLabelReachesTheButton) {
  SceneObject& label = w.object("Label", &button->object());
  label.addComponent<Image>().stretch = true;
  EXPECT_EQ(platform::buttonAt(w.world(), centre), button);
}

TEST_F(OneButton, NothingReachesAButtonThatIsHiddenDisabledOrOnADisabledCanvas) {
  button->interactable = false;
  EXPECT_EQ(platform::buttonAt(w.world(), centre), nullptr);
  button->tap();
  EXPECT_TRUE(probe->calls.empty());
  button->interactable = true;
  canvas->getComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(platform::buttonAt(w.world(), centre), nullptr);
  canvas->getComponent<Canvas>()->setEnabled(true);
  button->object().setActive(false);
  EXPECT_EQ(platform::buttonAt(w.world(), centre), nullptr);
}

TEST_F(OneButton, HeldButtonThatDisappearsLetsGo) {
  button->pointerDown();
  button->object().setActive(false);
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down", "Up"}));
}

TEST_F(OneButton, HigherSortOrderCanvasIsOnTop) {
  SceneObject& overlay = w.object("Overlay");
  overlay.addComponent<Canvas>().sortOrder = 5;
  Button& top = addButton("Top", overlay, {50, 50});
  // Created before the first canvas in scene order would not matter: the sort order decides.
  EXPECT_EQ(platform::buttonAt(w.world(), centre), &top);
  overlay.getComponent<Canvas>()->sortOrder = -1;
  EXPECT_EQ(platform::buttonAt(w.world(), centre), button);
}

struct BindingCase {
  const char* name;
  const char* cls;
  const char* op;
  const char* text;
  int target;  // 0 none (by class), 1 the probe's object, 2 an object without a probe
  const char* problemContains;  // "" when the binding works
};

class Bindings : public testing::TestWithParam<BindingCase> {};

TEST_P(Bindings, ProblemIsReportedAndNothingIsCalled) {
  const BindingCase& c = GetParam();
  TestWorld w;
  SceneObject& t = w.object("Target");
  auto& probe = t.addComponent<ButtonProbe>();
  SceneObject& empty = w.object("Empty");
  platform::Handle<SceneObject> target = c.target == 1 ? &t : c.target == 2 ? &empty : nullptr;
  const std::string cls = c.cls, op = c.op, text = c.text;
  platform::ButtonBinding b{target, cls, op, text};
  w.frames(1);
  const std::string problem = b.problem(w.world());
  EXPECT_NE(problem.find(c.problemContains), std::string::npos) << problem;
  EXPECT_EQ(b.invoke(w.world()), problem.empty());
  EXPECT_EQ(probe.calls.size(), problem.empty() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bindings,
    testing::Values(
        BindingCase{"plain", "ButtonProbe", "Hit", "", 1, ""},
        BindingCase{"withText", "ButtonProbe", "Say", "play", 1, ""},
        BindingCase{"byClassAlone", "ButtonProbe", "Hit", "", 0, ""},
        BindingCase{"unknownClass", "NoSuchClass", "Hit", "", 1, "no class"},
        BindingCase{"unknownOperation", "ButtonProbe", "Jump", "", 1, "no operation Jump"},
        BindingCase{"textForNoTextOperation", "ButtonProbe", "Hit", "x", 1, "takes no text"},
        BindingCase{"classNotOnTarget", "ButtonProbe", "Hit", "", 2,
                    "Empty carries no ButtonProbe"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ButtonBinding, TargetThatIsGoneIsNotReplacedByAnotherObject) {
  TestWorld w;
  SceneObject& t = w.object("Target");
  t.addComponent<ButtonProbe>();
  auto& other = w.object("Other").addComponent<ButtonProbe>();
  platform::Handle<SceneObject> target = &t;
  const std::string cls = "ButtonProbe", op = "Hit", text;
  platform::ButtonBinding b{target, cls, op, text};
  w.world().destroy(t);
  w.frames(1);
  EXPECT_FALSE(b.invoke(w.world()));
  EXPECT_TRUE(other.calls.empty());
}

}  // namespace

namespace {

// The key stands in for the pointer: down presses, up releases and clicks, once per stroke.
TEST_F(OneButton, AKeyShortcutWorksTheButtonLikeAPointer) {
  auto& key = button->object().addComponent<platform::KeyShortcut>();
  key.key = platform::Key::Nitro;
  platform::InputState& in = w.host().input();
  auto frameWith = [&](bool held) {
    in.beginFrame();
    in.setHeld(platform::Key::Nitro, held);
    w.frames(1);
  };
  frameWith(true);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down"}));
  frameWith(true);  // held: nothing more
  frameWith(false);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down", "Up", "Hit"}));
  frameWith(false);
  EXPECT_EQ(probe->calls.size(), 3u);

  in.beginFrame();
  in.setHeld(platform::Key::Camera, true);  // another key does nothing
  w.frames(1);
  EXPECT_EQ(probe->calls.size(), 3u);
}

// A pointer cannot press a button on a canvas that is switched off (the driving controls
// during the intro); its key cannot either, and works again once the canvas is on.
TEST_F(OneButton, AKeyShortcutDoesNothingWhileItsCanvasIsOff) {
  auto& key = button->object().addComponent<platform::KeyShortcut>();
  key.key = platform::Key::Reset;
  platform::InputState& in = w.host().input();
  auto stroke = [&] {
    for (bool held : {true, false}) {
      in.beginFrame();
      in.setHeld(platform::Key::Reset, held);
      w.frames(1);
    }
  };
  canvas->getComponent<Canvas>()->setEnabled(false);
  stroke();
  EXPECT_TRUE(probe->calls.empty());
  canvas->getComponent<Canvas>()->setEnabled(true);
  stroke();
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down", "Up", "Hit"}));
}

}  // namespace

namespace {

// The pointer routing system with the recording backend: window pixels in, presses out.
struct Routed : OneButton {
  platform::RecordingInput rec;
  void SetUp() override {
    OneButton::SetUp();
    w.host().inputSystem().setBackend(&rec);
  }
  // Window pixels are y down; the button sits in the middle of a 1280 x 720 window.
  static constexpr glm::vec2 kOn{640.0f, 360.0f}, kOff{100.0f, 100.0f};
};

TEST_F(Routed, APressAndLiftOverTheButtonClicksIt) {
  rec.pointerDown(kOn);
  w.frames(1);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down"}));
  rec.pointerUp();
  w.frames(1);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down", "Up", "Hit"}));
}

TEST_F(Routed, LiftedElsewhereItReleasesWithoutAClick) {
  rec.pointerDown(kOn);
  w.frames(1);
  rec.pointerMove(kOff);
  rec.pointerUp();
  w.frames(1);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down", "Up"}));
}

// A tap within one frame (down and up before the frame reads them) still clicks.
TEST_F(Routed, ATapInsideOneFrameClicks) {
  rec.pointerDown(kOn);
  rec.pointerUp();
  w.frames(1);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down", "Up", "Hit"}));
}

// Each pointer keeps what it grabbed: a second finger that lands and lifts elsewhere does not
// let go of the first one's button.
TEST_F(Routed, TwoPointersKeepTheirOwnGrabs) {
  rec.pointerDown(kOn, 1);
  w.frames(1);
  rec.pointerDown(kOff, 2);
  w.frames(1);
  rec.pointerUp(2);
  w.frames(1);
  EXPECT_TRUE(button->pressed());
  rec.pointerUp(1);
  w.frames(1);
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Down", "Up", "Hit"}));
}

// Something drawn over every canvas (the window's ad cards) takes the press first.
TEST_F(Routed, AnOverlayThatTakesThePressKeepsItFromTheButton) {
  w.host().pointerRouter().overlayPress = [](glm::vec2) { return true; };
  rec.pointerDown(kOn);
  rec.pointerUp();
  w.frames(1);
  EXPECT_TRUE(probe->calls.empty());
  w.host().pointerRouter().overlayPress = nullptr;
}

}  // namespace
