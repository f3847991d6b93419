// SPDX-License-Identifier: MIT
// SDL2 window with an OpenGL 3.3 core context: the system's events go to the input backend,
// the drawing is the renderer's (platform/render/gl), fed by the draw list built from the scene.
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/ads/ad_service.h"
#include "platform/app/app_services.h"
#include "platform/app/desktop_settings.h"
#include "platform/engine/render_stats.h"
#include "platform/host/game_host.h"
#include "platform/input/input_state.h"
#include "platform/render/draw_list.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/window/ad_overlay.h"
#include "platform/window/gl_context.h"
#include "platform/window/png_writer.h"
#include "platform/window/pose_history.h"
#include "platform/window/sdl_input.h"
#include "platform/window/startup_clock.h"
#include "platform/window/window_icon.h"

namespace platform {

struct Window::Impl {
  std::unique_ptr<SdlInput> input;
  AdOverlay ads;
  PoseHistory poses;
  std::uint64_t lastTicks = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::unique_ptr<gl::Renderer> renderer;
  std::unique_ptr<RenderSystem> drawing;  // the frame through `renderer`, with the parts below
  bool tierFromEnv = false, scaleFromEnv = false;  // STUNTDRIVE_QUALITY, STUNTDRIVE_RENDER_SCALE
  bool samplesFromEnv = false;                     // STUNTDRIVE_MSAA
  std::uint64_t loadsSeen = ~std::uint64_t{0};
  std::uint64_t presented = 0;
  int width = 1280, height = 720;
  std::unique_ptr<DesktopSettings> applied;  // what apply() last put in place

  ~Impl() {
    input.reset();
    drawing.reset();
    renderer.reset();  // its GL objects go while the context is still there
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  glm::vec2 windowPixels() const { return {static_cast<float>(width), static_cast<float>(height)}; }
  // The ad cards are laid out like a canvas of the 1280 x 720 reference (see AdOverlay::screen).
  float adScale() const { return Canvas::fitScale(windowPixels(), {1280.0f, 720.0f}); }
  // The ad cards' screen (y up) from a window pixel (y down).
  glm::vec2 toAdScreen(glm::vec2 p) const {
    return glm::vec2(p.x, windowPixels().y - p.y) / adScale();
  }

  // A new scene's texts are made into textures now, so its first frames do not stall on them.
  void prepareTexts(World& world) {
    if (world.loadCount() == loadsSeen) return;
    loadsSeen = world.loadCount();
    std::vector<std::pair<std::string, int>> texts;
    std::vector<SceneObject*> open;
    for (const auto& r : world.roots()) open.push_back(r.get());
    const float scale = adScale();  // a canvas of the usual reference size
    while (!open.empty()) {
      SceneObject* o = open.back();
      open.pop_back();
      if (const Text* t = o->getComponent<Text>(); t && !t->text.empty())
        texts.emplace_back(t->text, textPixels(t->fontSize, scale));
      for (std::size_t i = 0; i < o->childCount(); ++i) open.push_back(o->child(i));
    }
    renderer->prepareTexts(texts);
  }

  // The test ads go over everything the scene draws.
  void addAds(World& world, DrawList& list) {
    AdService* service = world.services().ads;
    const std::uint64_t now = SDL_GetTicks64();
    const double dt = lastTicks ? static_cast<double>(now - lastTicks) / 1000.0 : 0.0;
    lastTicks = now;
    if (!service) return;
    const float scale = adScale();
    ads.screen = windowPixels() / scale;
    auto pixels = [scale](const Widget::Rect& r) {
      return Widget::Rect{r.min * scale, r.max * scale};
    };
    Painter paint;
    paint.fill = [&](const Widget::Rect& r, glm::vec4 c) {
      list.ui.push_back({pixels(r), c, {}, 0, Text::Align::Center});
    };
    paint.label = [&](const std::string& s, int size, const Widget::Rect& r, glm::vec4 c) {
      list.ui.push_back({pixels(r), c, s, textPixels(size, scale), Text::Align::Center});
    };
    ads.draw(*service, dt, paint);
  }

  // What the window adds to the render system's frame: its drawable size and the new scene's
  // texts first, each object drawn between the last two physics steps, the test ads over the
  // scene, and the draw calls for the frame overlay.
  RenderSystem::FrameParts frameParts() {
    RenderSystem::FrameParts parts;
    parts.prepare = [this](World& world, RenderSystem& system) {
      SDL_GL_GetDrawableSize(window, &width, &height);
      system.resize(width, height);
      prepareTexts(world);
      clock = &world.time();
    };
    parts.pose = [this](const SceneObject& o, const glm::mat4& m) {
      return poses.pose(o.id(), m, clock->fixedSteps, clock->fixedAlpha);
    };
    parts.overlay = [this](World& world, DrawList& list) {
      poses.endFrame();  // every pose of the frame has been asked for
      addAds(world, list);
    };
    parts.drawn = [this](World& world) {
      if (RenderStats* stats = world.services().renderStats)
        stats->drawCalls = static_cast<std::uint32_t>(renderer->drawCalls());
    };
    return parts;
  }
  const Time* clock = nullptr;  // the time of the world being drawn, for the poses
};

Window::Window() = default;
Window::~Window() = default;

bool Window::open(const WindowOptions& o, std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  // Without a display SDL falls back to a window nobody sees; a player asked for a window, so
  // say there is none instead. A driver chosen on purpose (SDL_VIDEODRIVER) is kept, and so is
  // the fallback where a display is named but SDL went elsewhere.
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view used = driver ? driver : "";
  if ((used == "offscreen" || used == "dummy" || used == "evdev") && unset("SDL_VIDEODRIVER") &&
      unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    error =
        "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); run with "
        "--headless to play without one";
    SDL_Quit();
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
  setWindowIcon(impl->window);
  impl->renderer = std::make_unique<gl::Renderer>();
  // STUNTDRIVE_MSAA=N asks for N samples whatever the driver (0 turns multisampling off).
  const char* msaa = std::getenv("STUNTDRIVE_MSAA");
  // STUNTDRIVE_QUALITY=software, full or low picks the tier whatever the driver and the
  // settings; low is the software tier drawing less.
  const char* quality = std::getenv("STUNTDRIVE_QUALITY");
  const std::string tier = quality ? quality : "";
  const int software = tier == "software" || tier == "low" ? 1 : tier == "full" ? 0 : -1;
  if (!impl->renderer->init(error, msaa ? std::atoi(msaa) : -1, software)) {
    fatal_ = true;
    return false;
  }
  // STUNTDRIVE_RENDER_SCALE=S (0.5 to 1) draws the 3-D view at that share of the window. Both
  // variables win over the settings file.
  impl->tierFromEnv = software >= 0;
  impl->renderer->setLowQuality(tier == "low");
  impl->samplesFromEnv = msaa != nullptr;
  if (const char* scale = std::getenv("STUNTDRIVE_RENDER_SCALE"); scale && std::atof(scale) > 0.0) {
    impl->renderer->setRenderScale(static_cast<float>(std::atof(scale)));
    impl->scaleFromEnv = true;
  }
  SDL_GL_GetDrawableSize(impl->window, &impl->width, &impl->height);
  impl->drawing = std::make_unique<RenderSystem>(*impl->renderer, impl->width, impl->height,
                                                 impl->frameParts());
  impl->input = std::make_unique<SdlInput>(impl->window);
  impl_ = std::move(impl);
  return true;
}

InputBackend& Window::input() { return *impl_->input; }

void Window::setReadDevices(bool on) { impl_->input->readDevices = on; }

bool Window::pressOverlay(World& world, glm::vec2 pixel) {
  AdService* service = world.services().ads;
  return service && impl_->ads.press(*service, impl_->toAdScreen(pixel));
}

bool Window::vsyncInEffect() const { return SDL_GL_GetSwapInterval() != 0; }

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(impl_->window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

bool Window::pollEvents(GameHost& host) {
  if (!impl_->input->covered) {
    AdService* ads = &host.ads();
    impl_->input->covered = [this, ads] { return impl_->ads.covering(*ads); };
    impl_->input->dismiss = [this, ads] { impl_->ads.dismiss(*ads); };
  }
  const bool open = impl_->input->poll();
  const AppServices& app = host.app();
  SDL_ShowCursor(app.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
  SDL_SetRelativeMouseMode(app.cursorLocked ? SDL_TRUE : SDL_FALSE);
  if (app.screenSleepTimeout == AppServices::kNeverSleep)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
  return open;
}

RenderSystem& Window::drawing() { return *impl_->drawing; }

void Window::render(World& world) { impl_->drawing->draw(world); }

void Window::present() {
  SDL_GL_SwapWindow(impl_->window);
  if (!impl_->presented++) reportFirstPresent();
}

void Window::apply(const DesktopSettings& s) {
  Impl& w = *impl_;
  const DesktopSettings* was = w.applied.get();
  if (was && *was == s) return;
  if (!was || was->fullscreen != s.fullscreen)
    SDL_SetWindowFullscreen(w.window, s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!s.fullscreen && (!was || was->width != s.width || was->height != s.height))
    SDL_SetWindowSize(w.window, s.width, s.height);
  if (!was || was->vsync != s.vsync) SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  w.renderer->setShadowQuality(s.shadows);
  if (!w.tierFromEnv) {
    const bool low = s.tier == RenderTier::Low;
    w.renderer->setSoftwareTier(s.tier == RenderTier::Auto ? -1
                                                           : s.tier == RenderTier::Software || low);
    w.renderer->setLowQuality(low);
  }
  if (!w.samplesFromEnv) w.renderer->setSamples(s.msaa);
  if (!w.scaleFromEnv) w.renderer->setRenderScale(static_cast<float>(s.renderScale) / 100.0f);
  if (!was || !(was->bindings == s.bindings)) w.input->setBindings(s.bindings);
  w.applied = std::make_unique<DesktopSettings>(s);
}

void Window::remember(DesktopSettings& s, bool size) const {
  const Uint32 flags = SDL_GetWindowFlags(impl_->window);
  s.fullscreen = flags & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (size && !s.fullscreen && !(flags & SDL_WINDOW_MAXIMIZED))
    SDL_GetWindowSize(impl_->window, &s.width, &s.height);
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
