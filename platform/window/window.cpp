// SDL2 window with an OpenGL 3.3 core context: the devices come in here, the drawing is the
// renderer's (platform/render/gl), fed by the draw list built from the scene.
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/ads/ad_service.h"
#include "platform/app/app_services.h"
#include "platform/host/game_host.h"
#include "platform/input/input_state.h"
#include "platform/render/draw_list.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/pointer.h"
#include "platform/window/ad_overlay.h"
#include "platform/window/gl_context.h"
#include "platform/window/png_writer.h"
#include "platform/window/pose_history.h"
#include "platform/window/startup_clock.h"

namespace platform {

struct Window::Impl {
  Handle<Button> held;  // the button the pointer went down on, until it comes up
  AdOverlay ads;
  PoseHistory poses;
  std::uint64_t lastTicks = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::unique_ptr<gl::Renderer> renderer;
  std::uint64_t loadsSeen = ~std::uint64_t{0};
  std::uint64_t presented = 0;
  int width = 1280, height = 720;

  ~Impl() {
    renderer.reset();  // its GL objects go while the context is still there
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // A new scene's texts are made into textures now, so its first frames do not stall on them.
  void prepareTexts(World& world) {
    if (world.loadCount() == loadsSeen) return;
    loadsSeen = world.loadCount();
    std::vector<std::pair<std::string, int>> texts;
    std::vector<SceneObject*> open;
    for (const auto& r : world.roots()) open.push_back(r.get());
    while (!open.empty()) {
      SceneObject* o = open.back();
      open.pop_back();
      if (const Text* t = o->getComponent<Text>(); t && !t->text.empty())
        texts.emplace_back(t->text, t->fontSize);
      for (std::size_t i = 0; i < o->childCount(); ++i) open.push_back(o->child(i));
    }
    renderer->prepareTexts(texts, height);
  }

  // The test ads go over everything the scene draws.
  void addAds(World& world, DrawList& list) {
    AdService* service = world.services().ads;
    const std::uint64_t now = SDL_GetTicks64();
    const double dt = lastTicks ? static_cast<double>(now - lastTicks) / 1000.0 : 0.0;
    lastTicks = now;
    if (!service) return;
    Painter paint;
    paint.fill = [&list](const Widget::Rect& r, glm::vec4 c) {
      list.ui.push_back({r, c, {}, 0, Text::Align::Center});
    };
    paint.label = [&list](const std::string& s, int size, const Widget::Rect& r, glm::vec4 c) {
      list.ui.push_back({r, c, s, size, Text::Align::Center});
    };
    ads.draw(*service, dt, paint);
  }

  // Canvases are laid out on a 1280 x 720 reference screen (y up); the pointer comes in window
  // pixels (y down).
  glm::vec2 toReference(glm::vec2 p) const {
    return {p.x * 1280.0f / static_cast<float>(std::max(1, width)),
            (static_cast<float>(height) - p.y) * 720.0f / static_cast<float>(std::max(1, height))};
  }

  void pointerToButtons(World& world, const InputState& in) {
    const glm::vec2 at = toReference(in.pointer);
    AdService* service = world.services().ads;
    if (in.pointerPressed && service && ads.press(*service, at)) return;
    if (in.pointerPressed) {
      held = buttonAt(world, at);
      if (held) held->pointerDown();
    }
    if (in.pointerReleased && held) {
      Button* b = held.get();
      held = nullptr;
      b->pointerUp(buttonAt(world, at) == b);
    }
  }
};

Window::Window() = default;
Window::~Window() = default;

bool Window::open(const WindowOptions& o, std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  auto impl = std::make_unique<Impl>();
  GlWindow gw;
  bool noDisplay = false;
  if (!openGlWindow(o.title.c_str(), o.width, o.height, o.vsync, gw, error, noDisplay)) {
    fatal_ = !noDisplay;
    return false;
  }
  impl->window = gw.window;
  impl->gl = static_cast<SDL_GLContext>(gw.context);
  impl->renderer = std::make_unique<gl::Renderer>();
  // STUNTDRIVE_MSAA=N asks for N samples whatever the driver (0 turns multisampling off).
  const char* msaa = std::getenv("STUNTDRIVE_MSAA");
  if (!impl->renderer->init(error, msaa ? std::atoi(msaa) : -1)) {
    fatal_ = true;
    return false;
  }
  SDL_GL_GetDrawableSize(impl->window, &impl->width, &impl->height);
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
  impl_ = std::move(impl);
  return true;
}

void Window::deliverPointer(GameHost& host) { impl_->pointerToButtons(host.world(), host.input()); }

bool Window::pollEvents(GameHost& host) {
  InputState& in = host.input();
  in.beginFrame();
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) in.pointerDown = in.pointerPressed = true;
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
          in.pointerDown = false;
          in.pointerReleased = true;
        }
        break;
      case SDL_FINGERDOWN:
        in.pointerDown = in.pointerPressed = true;
        break;
      case SDL_FINGERUP:
        in.pointerDown = false;
        in.pointerReleased = true;
        break;
      default:
        break;
    }
  }
  int mx, my;
  SDL_GetMouseState(&mx, &my);
  int ww, wh;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  SDL_GL_GetDrawableSize(impl_->window, &impl_->width, &impl_->height);
  in.pointer = {static_cast<float>(mx) * static_cast<float>(impl_->width) /
                    static_cast<float>(std::max(1, ww)),
                static_cast<float>(my) * static_cast<float>(impl_->height) /
                    static_cast<float>(std::max(1, wh))};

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
  bool back = any({SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK});

  float throttle = in.held(Key::Up) ? 1.0f : 0.0f;
  float brake = in.held(Key::Down) ? 1.0f : 0.0f;
  float steer = (in.held(Key::Right) ? 1.0f : 0.0f) - (in.held(Key::Left) ? 1.0f : 0.0f);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
    if (!pad) continue;
    auto axis = [&](SDL_GameControllerAxis a) {
      return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    };
    throttle = std::max(throttle, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    brake = std::max(brake, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    const float stick = axis(SDL_CONTROLLER_AXIS_LEFTX);
    if (std::abs(stick) > 0.15f) steer = std::clamp(stick, -1.0f, 1.0f);
    back = back || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_BACK);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A)) in.setHeld(Key::Nitro, true);
  }
  in.throttle = throttle;
  in.brake = brake;
  in.steer = steer;
  in.setHeld(Key::Throttle, throttle > 0.5f);
  in.setHeld(Key::Brake, brake > 0.5f);
  in.setHeld(Key::Back, back);
  host.app().setBackKeyHeld(back);

  deliverPointer(host);
  const AppServices& app = host.app();
  SDL_ShowCursor(app.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
  SDL_SetRelativeMouseMode(app.cursorLocked ? SDL_TRUE : SDL_FALSE);
  if (app.screenSleepTimeout == AppServices::kNeverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
  return open;
}

void Window::render(World& world) {
  Impl& w = *impl_;
  w.prepareTexts(world);
  const Time& clock = world.time();
  DrawList list = buildDrawList(world, [&](const SceneObject& o, const glm::mat4& m) {
    return w.poses.pose(o.id(), m, clock.fixedSteps, clock.fixedAlpha);
  });
  w.poses.endFrame();
  w.addAds(world, list);
  w.renderer->draw(list, w.width, w.height);
}

int Window::drawCalls() const {
  return impl_ && impl_->renderer ? impl_->renderer->drawCalls() : 0;
}

void Window::present() {
  SDL_GL_SwapWindow(impl_->window);
  if (!impl_->presented++) reportFirstPresent();
}

bool Window::saveScreenshot(const std::filesystem::path& file, std::string& error) {
  const int w = impl_->width, h = impl_->height;
  std::vector<std::uint8_t> flipped;
  impl_->renderer->readPixels(w, h, flipped);
  if (!writePng(file, w, h, flipped)) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace platform
