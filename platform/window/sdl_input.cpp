// SPDX-License-Identifier: MIT
// SDL events and device state into the input state.
#include "platform/window/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

// Turns SDL events and polled device state into the game's InputState. poll() drains SDL's queue:
// it deals with quitting, keys, pad buttons, window focus and pads coming or going at once, and
// keeps the other events in events_. read() then replays those as pointer and wheel input, works
// out the held keys from keyboard and pads, and derives throttle, brake and steering. latch_
// carries presses from poll() to read(), so poll() has to run before the read() that should see
// them.
constexpr int kMouse = 0;
// Touch ids are SDL finger ids offset past the mouse.
int touchId(SDL_FingerID f) { return 1 + static_cast<int>(f & 0x3fffffff); }
// Pad buttons share the latch with the keyboard, numbered past every scancode.
int padCode(int button) { return SDL_NUM_SCANCODES + button; }
// How far the left stick must lean to move the menus' focus.
constexpr float kStickStep = 0.5f;

}  // namespace

// Replaces the earlier lists entirely. Names SDL does not know are dropped, so a key whose names
// are all unknown ends up with nothing bound to it.
void SdlInput::setBindings(const Bindings& b) {
  bindings_ = b;
  for (std::size_t k = 0; k < Bindings::kKeys; ++k) {
    scancodes_[k].clear();
    buttons_[k].clear();
    for (const std::string& name : b.keyboard[k])
      if (const SDL_Scancode c = SDL_GetScancodeFromName(name.c_str()); c != SDL_SCANCODE_UNKNOWN)
        scancodes_[k].push_back(c);
    for (const std::string& name : b.pad[k])
      if (const SDL_GameControllerButton c = SDL_GameControllerGetButtonFromString(name.c_str());
          c != SDL_CONTROLLER_BUTTON_INVALID)
        buttons_[k].push_back(c);
  }
}

SdlInput::SdlInput(SDL_Window* window) : window_(window) { setBindings(Bindings::defaults()); }

SdlInput::~SdlInput() {
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
}

// Closes and reopens the whole set instead of tracking single devices, so one path serves both
// plugging in and unplugging. Pad pointers taken from pads_ earlier are no longer valid
// afterwards.
void SdlInput::openPads() {
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
  pads_.clear();
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if (SDL_GameController* p = SDL_GameControllerOpen(i)) pads_.push_back(p);
}

void SdlInput::toggleFullscreen() {
  // The desktop flag includes SDL's plain fullscreen bit, so either mode counts as full.
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlInput::poll() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode k = e.key.keysym.sym;
        const bool alt = e.key.keysym.mod & KMOD_ALT;
        // Repeats are left out, or holding F11 would flip the window back and forth. The toggling
        // press does not reach the latch or keyDown_.
        if (!e.key.repeat && (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))))
          toggleFullscreen();
        else if (!e.key.repeat) {
          // Noted from the event because a key tapped and released before read() no longer shows
          // in the keyboard state.
          latch_.wentDown(e.key.keysym.scancode);
          keyDown_ = SDL_GetScancodeName(e.key.keysym.scancode);
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
        latch_.wentDown(padCode(e.cbutton.button));
        if (const char* name = SDL_GameControllerGetStringForButton(
                static_cast<SDL_GameControllerButton>(e.cbutton.button)))
          padDown_ = name;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseLeft_ = true;
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        openPads();
        break;
      default:
        // Kept for read(), which knows the window and drawable sizes that positions are scaled by.
        events_.push_back(e);
        break;
    }
  }
  return !closed_;
}

// Applies one event to the pointer with this id, adding it if needed. With `down` and `up` both
// false it is a plain move.
void SdlInput::pointerEvent(InputState& s, int id, glm::vec2 at, bool down, bool up) {
  PointerState* p = nullptr;
  for (PointerState& q : s.pointers)
    if (q.id == id) p = &q;
  if (!p) {
    // A finger is a pointer only while it touches; the mouse is one wherever it moves, so
    // the button it stands over takes the menus' focus with its button up.
    if (!down && id != kMouse) return;
    s.pointers.push_back({.id = id});
    // Fetched after the push_back, which may move the vector's elements.
    p = &s.pointers.back();
  }
  p->at = at;
  // Edges are set only on a real change of state. A tap that starts and ends within one frame
  // leaves both pressed and released set, with down false.
  if (down && !p->down) p->pressed = true;
  if (up && p->down) p->released = true;
  if (down) p->down = true;
  if (up) p->down = false;
}

void SdlInput::read(InputState& in) {
  // Only the first read() can print this: the flag is set whether or not a pad was found, so
  // unplugging one later stays quiet.
  if (!toldNoPad_ && pads_.empty())
    std::fprintf(stderr, "stuntdrive: no gamepad; keyboard, mouse and touch work\n");
  toldNoPad_ = true;
  in.beginFrame();
  int ww, wh, pw, ph;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  in.screen = {static_cast<float>(std::max(1, pw)), static_cast<float>(std::max(1, ph))};
  // A scripted run goes on as written whatever the desktop does with the focus.
  in.focused = focused_ || !readDevices;
  // Mouse positions come in window units, the game works in drawable pixels. A 1280 wide window
  // with 2560 pixels gives a factor of 2, so x = 100 becomes 200. The max with 1 keeps a
  // zero-sized window from dividing by zero.
  const glm::vec2 toPixels(static_cast<float>(pw) / static_cast<float>(std::max(1, ww)),
                           static_cast<float>(ph) / static_cast<float>(std::max(1, wh)));
  // Taken out before the readDevices check, so a scripted run discards device events instead of
  // piling them up.
  std::vector<SDL_Event> events;
  events.swap(events_);
  for (const Rumble& r : in.takeRumbles()) {
    const auto motor = [](float v) {
      // Strength 0..1 becomes SDL's 0..65535: 0.5 gives 32767. Without the clamp a value above 1
      // would not fit the 16 bits.
      return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535);
    };
    const auto ms = static_cast<Uint32>(std::max(0.0, r.seconds) * 1000.0);
    for (SDL_GameController* p : pads_)
      SDL_GameControllerRumble(p, motor(r.low), motor(r.high), ms);
  }
  if (std::exchange(mouseLeft_, false)) in.hovering = false;
  in.keyDown = std::exchange(keyDown_, {});
  in.padDown = std::exchange(padDown_, {});
  if (!readDevices) {
    in.keyDown.clear();
    in.padDown.clear();
    latch_.clear();
    return;
  }

  for (const SDL_Event& e : events) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // SDL also reports touches as mouse events under this id; taking them would count a finger
        // twice, once as itself and once as the mouse.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        pointerEvent(in, kMouse, glm::vec2(e.button.x, e.button.y) * toPixels,
                     e.type == SDL_MOUSEBUTTONDOWN, e.type == SDL_MOUSEBUTTONUP);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          in.hovering = true;
          in.hover = glm::vec2(e.motion.x, e.motion.y) * toPixels;
          pointerEvent(in, kMouse, in.hover, false, false);
        }
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID)
          in.wheel += static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y
                                                                                     : e.wheel.y);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        if (e.type == SDL_FINGERDOWN) in.touchSeen = true;
        // Touch positions come as 0..1 of the window.
        pointerEvent(in, touchId(e.tfinger.fingerId),
                     glm::vec2(e.tfinger.x, e.tfinger.y) * in.screen, e.type == SDL_FINGERDOWN,
                     e.type == SDL_FINGERUP);
        break;
      default:
        break;
    }
  }

  const Uint8* k = SDL_GetKeyboardState(nullptr);
  // One bound key or one button on any connected pad is enough to hold the action.
  auto keyHeld = [&](Key key) {
    for (SDL_Scancode c : scancodes_[static_cast<std::size_t>(key)])
      if (latch_.held(c, k[c])) return true;
    for (SDL_GameControllerButton b : buttons_[static_cast<std::size_t>(key)])
      for (SDL_GameController* pad : pads_)
        if (latch_.held(padCode(b), SDL_GameControllerGetButton(pad, b))) return true;
    return false;
  };
  // Every action is set here first; the steps below then adjust single ones, so they have to come
  // after it.
  for (std::size_t i = 0; i < Bindings::kKeys; ++i)
    in.setHeld(static_cast<Key>(i), keyHeld(static_cast<Key>(i)));
  // Shift+Tab walks the focus backwards.
  if (in.held(Key::FocusNext) && (SDL_GetModState() & KMOD_SHIFT)) {
    in.setHeld(Key::FocusNext, false);
    in.setHeld(Key::FocusPrev, true);
  }
  // Alt+Return is the fullscreen toggle, not a press on the focused button.
  if (SDL_GetModState() & KMOD_ALT) in.setHeld(Key::Confirm, false);
  // Not before the loop above has asked the latch, or short taps would be lost.
  latch_.clear();

  float throttle = in.held(Key::Up) ? 1.0f : 0.0f;
  float brake = in.held(Key::Down) ? 1.0f : 0.0f;
  float steer = (in.held(Key::Right) ? 1.0f : 0.0f) - (in.held(Key::Left) ? 1.0f : 0.0f);
  for (SDL_GameController* pad : pads_) {
    auto axis = [&](SDL_GameControllerAxis a) {
      return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    };
    // The stronger of key and trigger wins, across all pads.
    throttle = std::max(throttle, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    brake = std::max(brake, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    const float stick = axis(SDL_CONTROLLER_AXIS_LEFTX);
    // Beyond the dead zone the stick replaces the keyboard's steering, and the last such pad wins.
    // The clamp is for SDL's lowest value, -32768, which divides to just under -1.
    if (std::abs(stick) > 0.15f) steer = std::clamp(stick, -1.0f, 1.0f);
    // The stick leans the menus' focus too (y grows downwards on a pad).
    const float lean = axis(SDL_CONTROLLER_AXIS_LEFTY);
    // These only switch a direction on, so a centred stick does not let go of one held by a key.
    if (stick < -kStickStep) in.setHeld(Key::MenuLeft, true);
    if (stick > kStickStep) in.setHeld(Key::MenuRight, true);
    if (lean < -kStickStep) in.setHeld(Key::MenuUp, true);
    if (lean > kStickStep) in.setHeld(Key::MenuDown, true);
  }
  if (covered && covered()) {
    // Asked before the loop below lets go of the same keys, so the press that closes the cover is
    // still there to be seen.
    if ((in.pressedThisFrame(Key::Back) || in.pressedThisFrame(Key::Confirm)) && dismiss) dismiss();
    for (Key k : {Key::Back, Key::Confirm, Key::MenuUp, Key::MenuDown, Key::MenuLeft,
                  Key::MenuRight, Key::FocusNext, Key::FocusPrev, Key::Pause})
      in.setHeld(k, false);
  }
  in.throttle = throttle;
  in.brake = brake;
  in.steer = steer;
  // Derived after the pads are merged, so a trigger counts as a key press past half way: 0.6 holds
  // it, 0.5 does not.
  in.setHeld(Key::Throttle, throttle > 0.5f);
  in.setHeld(Key::Brake, brake > 0.5f);
}

}  // namespace platform
