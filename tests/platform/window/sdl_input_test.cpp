// The SDL input backend in a real window (run under a virtual display by CTest): SDL's events,
// pushed as the system would deliver them, must come out as the input state the game reads,
// and the window's own keys must do what a desktop player expects.
#include "platform/window/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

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

// With no gamepad a rumble is dropped; nothing else changes.
TEST_F(SdlWindow, ARumbleWithoutAPadIsDropped) {
  in().rumble({1.0f, 1.0f, 0.2});
  frame();
  EXPECT_TRUE(in().takeRumbles().empty());
}

}  // namespace
