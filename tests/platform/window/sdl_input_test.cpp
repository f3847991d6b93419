// SPDX-License-Identifier: MIT
// The SDL input backend in a real window (run under a virtual display by CTest): SDL's events,
// pushed as the system would deliver them, must come out as the input state the game reads,
// and the window's own keys must do what a desktop player expects.
#include "platform/window/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/pointer.h"
#include "platform/ui/widget.h"
#include "platform/window/window.h"
#include "tests/support/test_world.h"

namespace {

struct SdlWindow : testing::Test {
  testing_support::TestWorld w;
  platform::Window window;
  SDL_Window* sdl = nullptr;

  void SetUp() override {
    std::string why;
    platform::WindowOptions o;
    o.width = 640;
    o.height = 360;
    ASSERT_TRUE(window.open(o, why)) << why;
    sdl = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdl, nullptr);
    w.host().inputSystem().setBackend(&window.input());
    frame();
  }
  platform::InputState& in() { return w.host().input(); }
  // What the game loop does: take the system's events, then step (the input system reads).
  void frame() {
    ASSERT_TRUE(window.pollEvents(w.host()));
    w.frames(1);
  }
  void push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(sdl);
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    push(e);
  }
  void keyAt(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(sdl);
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    push(e);
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  }
  void focus(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdl);
    e.window.event = what;
    push(e);
  }
  bool fullscreen() { return SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP; }
};

TEST_F(SdlWindow, TheScreenIsTheDrawableSize) { EXPECT_EQ(in().screen, glm::vec2(640.0f, 360.0f)); }

// Touches are pointers of their own, placed in drawable pixels, each pressed and lifted once.
TEST_F(SdlWindow, TwoFingersAreTwoPointers) {
  finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  finger(SDL_FINGERDOWN, 9, 0.75f, 0.5f);
  frame();
  ASSERT_EQ(in().pointers.size(), 2u);
  const platform::PointerState& a = in().pointers[0];
  EXPECT_TRUE(a.pressed && a.down);
  EXPECT_EQ(a.at, glm::vec2(160.0f, 180.0f));
  EXPECT_NE(in().pointers[0].id, in().pointers[1].id);
  finger(SDL_FINGERUP, 7, 0.25f, 0.5f);
  frame();
  ASSERT_EQ(in().pointers.size(), 2u);
  EXPECT_TRUE(in().pointers[0].released);
  EXPECT_FALSE(in().pointers[0].down);
  EXPECT_FALSE(in().pointers[1].pressed);  // still held, pressed only once
  frame();
  EXPECT_EQ(in().pointers.size(), 1u);
}

TEST_F(SdlWindow, FocusLostAndRegained) {
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  EXPECT_FALSE(in().focused);
  EXPECT_TRUE(in().focusLostThisFrame());
  EXPECT_TRUE(w.host().audio().muted);
  frame();
  EXPECT_FALSE(in().focusLostThisFrame());  // once, not every frame
  focus(SDL_WINDOWEVENT_FOCUS_GAINED);
  frame();
  EXPECT_TRUE(in().focused);
  EXPECT_FALSE(w.host().audio().muted);
}

TEST_F(SdlWindow, F11AndAltEnterToggleFullscreen) {
  ASSERT_FALSE(fullscreen());
  key(SDLK_F11);
  frame();
  EXPECT_TRUE(fullscreen());
  key(SDLK_RETURN, KMOD_LALT);
  frame();
  EXPECT_FALSE(fullscreen());
  key(SDLK_RETURN);  // Enter alone is no shortcut
  frame();
  EXPECT_FALSE(fullscreen());
}

// A scripted run shows the window but the script alone drives: no pointer, no focus change.
TEST_F(SdlWindow, AScriptedRunReadsNoDevices) {
  window.setReadDevices(false);
  finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
  focus(SDL_WINDOWEVENT_FOCUS_LOST);
  frame();
  EXPECT_TRUE(in().pointers.empty());
  EXPECT_TRUE(in().focused);
}

// A tap shorter than a frame (down and up between two reads) acts once: held for one frame, the
// car steered for it, then let go. Pushed events leave SDL's keyboard state up, as a finished
// tap does.
TEST_F(SdlWindow, AKeyTapBetweenFramesIsHeldForOneFrame) {
  keyAt(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  keyAt(SDL_KEYUP, SDL_SCANCODE_LEFT);
  frame();
  EXPECT_TRUE(in().held(platform::Key::Left));
  EXPECT_TRUE(in().held(platform::Key::MenuLeft));
  EXPECT_EQ(in().steer, -1.0f);
  frame();
  EXPECT_FALSE(in().held(platform::Key::Left));
  EXPECT_EQ(in().steer, 0.0f);
  // Return is latched the same way.
  keyAt(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  frame();
  EXPECT_TRUE(in().held(platform::Key::Confirm));
  frame();
  EXPECT_FALSE(in().held(platform::Key::Confirm));
}

// A game controller alone works the menus: SDL's virtual pad, its D-pad moving the focus, A
// pressing, B going back, Start asking for a pause.
TEST_F(SdlWindow, AVirtualPadWorksTheMenu) {
  // A virtual display gives the window the focus or not as it happens; the pad must be read
  // either way.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  w.start(1);
  frame();
  frame();
  auto focused = [&] {
    const platform::Button* b = w.world().context<platform::FocusState>().focused.get();
    return b ? b->object().path() : std::string("none");
  };
  auto press = [&](SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(pad, b, 1);
    frame();
    SDL_JoystickSetVirtualButton(pad, b, 0);
    frame();
  };
  ASSERT_EQ(focused(), "Menu/MainPanel/Play");
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_NE(focused(), "Menu/MainPanel/Play");
  press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(focused(), "Menu/MainPanel/Play");
  press(SDL_CONTROLLER_BUTTON_A);
  frame();
  EXPECT_TRUE(w.at("Menu/GaragePanel").activeInHierarchy());
  press(SDL_CONTROLLER_BUTTON_B);
  frame();
  EXPECT_TRUE(w.at("Menu/MainPanel").activeInHierarchy());
  EXPECT_FALSE(w.at("Menu/QuitPanel").activeInHierarchy());
  // The left stick leans the focus like the D-pad.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  frame();
  EXPECT_TRUE(in().held(platform::Key::MenuDown));
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
  frame();
  EXPECT_TRUE(in().held(platform::Key::Pause));
  EXPECT_FALSE(in().held(platform::Key::MenuDown));
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
}

// The mouse moved with its button up is a pointer the menus follow: the button under it takes
// the focus, and no press comes of it.
TEST_F(SdlWindow, AMouseMovedOverAButtonFocusesIt) {
  w.start(1);
  frame();
  frame();
  const platform::Button* missions =
      w.at("Menu/MainPanel/Missions").getComponent<platform::Button>();
  ASSERT_NE(missions, nullptr);
  ASSERT_NE(w.world().context<platform::FocusState>().focused.get(), missions);
  const platform::Widget& wd = *w.at("Menu/MainPanel/Missions").getComponent<platform::Widget>();
  const glm::vec2 at = platform::canvasOf(wd)->toWindow(platform::widgetCentre(wd));
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(sdl);
  e.motion.x = static_cast<Sint32>(at.x);
  e.motion.y = static_cast<Sint32>(at.y);
  push(e);
  frame();
  EXPECT_EQ(w.world().context<platform::FocusState>().focused.get(), missions);
  ASSERT_NE(in().pointer(0), nullptr);
  EXPECT_FALSE(in().pointer(0)->down);
  EXPECT_FALSE(in().pointer(0)->pressed);
  frame();
  EXPECT_EQ(in().pointer(0), nullptr) << "a mouse standing still is no pointer the next frame";
  EXPECT_TRUE(w.at("Menu/MainPanel").activeInHierarchy()) << "a hover is not a click";
}

// With no gamepad a rumble is dropped; nothing else changes.
TEST_F(SdlWindow, ARumbleWithoutAPadIsDropped) {
  in().rumble({1.0f, 1.0f, 0.2});
  frame();
  EXPECT_TRUE(in().takeRumbles().empty());
}

}  // namespace
