// SDL events and device state into the input state.
#include "platform/window/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr int kMouse = 0;
// Touch ids are SDL finger ids offset past the mouse.
int touchId(SDL_FingerID f) { return 1 + static_cast<int>(f & 0x3fffffff); }

}  // namespace

SdlInput::~SdlInput() {
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
}

void SdlInput::openPads() {
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
  pads_.clear();
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if (SDL_GameController* p = SDL_GameControllerOpen(i)) pads_.push_back(p);
}

void SdlInput::toggleFullscreen() {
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
        if (!e.key.repeat && (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))))
          toggleFullscreen();
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        openPads();
        break;
      default:
        events_.push_back(e);
        break;
    }
  }
  return !closed_;
}

void SdlInput::pointerEvent(InputState& s, int id, glm::vec2 at, bool down, bool up) {
  PointerState* p = nullptr;
  for (PointerState& q : s.pointers)
    if (q.id == id) p = &q;
  if (!p) {
    if (!down) return;
    s.pointers.push_back({.id = id});
    p = &s.pointers.back();
  }
  p->at = at;
  if (down && !p->down) p->pressed = true;
  if (up && p->down) p->released = true;
  if (down) p->down = true;
  if (up) p->down = false;
}

void SdlInput::read(InputState& in) {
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
  const glm::vec2 toPixels(static_cast<float>(pw) / static_cast<float>(std::max(1, ww)),
                           static_cast<float>(ph) / static_cast<float>(std::max(1, wh)));
  std::vector<SDL_Event> events;
  events.swap(events_);
  for (const Rumble& r : in.takeRumbles()) {
    const auto motor = [](float v) {
      return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535);
    };
    const auto ms = static_cast<Uint32>(std::max(0.0, r.seconds) * 1000.0);
    for (SDL_GameController* p : pads_)
      SDL_GameControllerRumble(p, motor(r.low), motor(r.high), ms);
  }
  if (!readDevices) return;

  for (const SDL_Event& e : events) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        pointerEvent(in, kMouse, glm::vec2(e.button.x, e.button.y) * toPixels,
                     e.type == SDL_MOUSEBUTTONDOWN, e.type == SDL_MOUSEBUTTONUP);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          pointerEvent(in, kMouse, glm::vec2(e.motion.x, e.motion.y) * toPixels, false, false);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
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
  auto any = [&](std::initializer_list<SDL_Scancode> codes) {
    for (SDL_Scancode c : codes)
      if (k[c]) return true;
    return false;
  };
  in.setHeld(Key::Up, any({SDL_SCANCODE_UP, SDL_SCANCODE_W}));
  in.setHeld(Key::Down, any({SDL_SCANCODE_DOWN, SDL_SCANCODE_S}));
  in.setHeld(Key::Left, any({SDL_SCANCODE_LEFT, SDL_SCANCODE_A}));
  in.setHeld(Key::Right, any({SDL_SCANCODE_RIGHT, SDL_SCANCODE_D}));
  in.setHeld(Key::Handbrake, any({SDL_SCANCODE_SPACE}));
  in.setHeld(Key::Nitro, any({SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT}));
  in.setHeld(Key::Camera, any({SDL_SCANCODE_C}));
  in.setHeld(Key::FrameStats, any({SDL_SCANCODE_F3}));
  in.setHeld(Key::Reset, any({SDL_SCANCODE_R}));
  bool back = any({SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK});

  float throttle = in.held(Key::Up) ? 1.0f : 0.0f;
  float brake = in.held(Key::Down) ? 1.0f : 0.0f;
  float steer = (in.held(Key::Right) ? 1.0f : 0.0f) - (in.held(Key::Left) ? 1.0f : 0.0f);
  for (SDL_GameController* pad : pads_) {
    auto axis = [&](SDL_GameControllerAxis a) {
      return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    };
    throttle = std::max(throttle, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    brake = std::max(brake, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    const float stick = axis(SDL_CONTROLLER_AXIS_LEFTX);
    if (std::abs(stick) > 0.15f) steer = std::clamp(stick, -1.0f, 1.0f);
    back = back || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_BACK);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A)) in.setHeld(Key::Nitro, true);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_Y)) in.setHeld(Key::Reset, true);
  }
  in.throttle = throttle;
  in.brake = brake;
  in.steer = steer;
  in.setHeld(Key::Throttle, throttle > 0.5f);
  in.setHeld(Key::Brake, brake > 0.5f);
  in.setHeld(Key::Back, back);
}

}  // namespace platform
