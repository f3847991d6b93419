// SDL2 window with a legacy OpenGL context: fixed-function lighting is plenty for primitive
// shapes and runs on every driver, software ones under a virtual display included.
#include "platform/window/window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <tuple>
#include <vector>

#include "platform/ads/ad_service.h"
#include "platform/app/app_services.h"
#include "platform/host/game_host.h"
#include "platform/input/input_state.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sky.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"
#include "platform/window/ad_overlay.h"
#include "platform/window/png_writer.h"
#include "platform/window/pose_history.h"
#include "platform/window/primitives.h"
#include "platform/window/startup_clock.h"

namespace platform {

namespace {

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

struct TextTexture {
  GLuint id = 0;
  int w = 0, h = 0;
  std::uint64_t lastUsed = 0;
};

template <class F>
void eachActive(SceneObject& o, F&& f) {
  if (!o.activeInHierarchy()) return;
  f(o);
  for (std::size_t i = 0; i < o.childCount(); ++i) eachActive(*o.child(i), f);
}

}  // namespace

struct Window::Impl {
  Handle<Button> held;  // the button the pointer went down on, until it comes up
  AdOverlay ads;
  PoseHistory poses;
  std::uint64_t lastTicks = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::map<int, TTF_Font*> fonts;  // by point size
  std::string fontFile;
  std::map<std::tuple<std::string, int>, TextTexture> texts;
  std::uint64_t frame = 0;
  std::uint64_t presented = 0;
  Primitives primitives;
  int width = 1280, height = 720;

  ~Impl() {
    for (auto& [k, t] : texts) glDeleteTextures(1, &t.id);
    for (auto& [s, f] : fonts) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  TTF_Font* font(int size) {
    size = std::clamp(size, 6, 200);
    if (auto it = fonts.find(size); it != fonts.end()) return it->second;
    TTF_Font* f = fontFile.empty() ? nullptr : TTF_OpenFont(fontFile.c_str(), size);
    fonts[size] = f;
    return f;
  }

  const TextTexture* text(const std::string& s, int size) {
    auto key = std::make_tuple(s, size);
    if (auto it = texts.find(key); it != texts.end()) {
      it->second.lastUsed = frame;
      return &it->second;
    }
    TTF_Font* f = font(size);
    if (!f || s.empty()) return nullptr;
    SDL_Surface* src = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!src) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(src);
    if (!rgba) return nullptr;
    TextTexture t;
    t.w = rgba->w;
    t.h = rgba->h;
    t.lastUsed = frame;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating would blend each glyph strip's edge with the opposite one: a hairline.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    SDL_FreeSurface(rgba);
    return &(texts[key] = t);
  }

  // Texts that change every frame (a timer, a percentage) would pile up; drop the stale ones.
  void evictTexts() {
    if (texts.size() < 256) return;
    for (auto it = texts.begin(); it != texts.end();)
      if (frame - it->second.lastUsed > 120) {
        glDeleteTextures(1, &it->second.id);
        it = texts.erase(it);
      } else {
        ++it;
      }
  }

  Camera* activeCamera(World& world) {
    Camera* best = nullptr;
    world.forEachComponent([&](Component& c) {
      auto* cam = dynamic_cast<Camera*>(&c);
      if (cam && cam->isActiveAndEnabled() && (!best || cam->depth >= best->depth)) best = cam;
    });
    return best;
  }

  void drawScene(World& world) {
    Camera* cam = activeCamera(world);
    glm::vec4 clear = cam ? cam->clearColor : glm::vec4(0.08f, 0.09f, 0.12f, 1.0f);
    if (const Material* sky = Sky::currentMaterial(); sky && cam) clear = sky->color;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) return;

    glMatrixMode(GL_PROJECTION);
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    const glm::mat4 proj =
        glm::perspective(glm::radians(cam->fieldOfView), aspect, cam->nearClip, cam->farClip);
    glLoadMatrixf(glm::value_ptr(proj));
    const Time& clock = world.time();
    const glm::mat4 camPose = poses.pose(cam->object().id(), cam->transform().worldMatrix(),
                                         clock.fixedSteps, clock.fixedAlpha);
    const glm::vec3 eye(camPose[3]);
    const glm::vec3 forward = glm::normalize(glm::vec3(camPose[2]));
    const glm::vec3 up = glm::normalize(glm::vec3(camPose[1]));
    // The game's frame has +X to the right of +Z (forward) with +Y up; OpenGL's is the mirror
    // image, so the view flips X and the winding of front faces flips with it.
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
                           glm::lookAt(eye, eye + forward, up);
    glFrontFace(GL_CW);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const GLfloat ambient[] = {0.35f, 0.35f, 0.38f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(glm::value_ptr(view));
    const GLfloat sun[] = {0.4f, 0.8f, -0.45f, 0.0f};  // directional, set in world space
    glLightfv(GL_LIGHT0, GL_POSITION, sun);

    world.forEachComponent([&](Component& c) {
      auto* mesh = dynamic_cast<MeshRenderer*>(&c);
      if (!mesh || !mesh->isActiveAndEnabled()) return;
      const glm::mat4 drawn = poses.pose(mesh->object().id(), mesh->transform().worldMatrix(),
                                         clock.fixedSteps, clock.fixedAlpha);
      const glm::mat4 model = glm::scale(drawn, mesh->size);
      glLoadMatrixf(glm::value_ptr(view * model));
      // The renderer's own material copy when a behaviour made one (a brake light), else its
      // shared material, else its plain colour.
      const glm::vec4 tint = mesh->drawnColor();
      glColor4f(tint.r, tint.g, tint.b, tint.a);
      primitives.draw(static_cast<int>(mesh->shape));
    });
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    poses.endFrame();
  }

  void drawCanvas(Canvas& canvas) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, canvas.referenceSize.x, 0, canvas.referenceSize.y, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Text textures are made at the reference size; scale the glyphs with the window.
    const float pixelScale = static_cast<float>(height) / canvas.referenceSize.y;
    eachActive(canvas.object(), [&](SceneObject& o) {
      for (const auto& comp : o.components()) {
        if (!comp->isActiveAndEnabled()) continue;
        if (auto* img = dynamic_cast<Image*>(comp.get())) drawImage(*img);
        if (auto* txt = dynamic_cast<Text*>(comp.get())) drawText(*txt, pixelScale);
      }
    });
  }

  static void quad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y0);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y0);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y1);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y1);
    glEnd();
  }

  void drawImage(const Image& img) {
    Widget::Rect r = img.screenRect();
    if (img.fill == Image::Fill::Horizontal)
      r.max.x = r.min.x + (r.max.x - r.min.x) * img.drawnFill();
    if (img.fill == Image::Fill::Vertical)
      r.max.y = r.min.y + (r.max.y - r.min.y) * img.drawnFill();
    glColor4f(img.color.r, img.color.g, img.color.b, img.color.a);
    quad(r.min.x, r.min.y, r.max.x, r.max.y);
  }

  void drawText(const Text& t, float pixelScale) {
    drawLabel(t.text, t.fontSize, t.screenRect(), t.color, t.align, pixelScale);
  }

  void drawLabel(const std::string& s, int fontSize, const Widget::Rect& r, glm::vec4 color,
                 Text::Align align, float pixelScale) {
    const int px = std::max(6, static_cast<int>(static_cast<float>(fontSize) * pixelScale + 0.5f));
    const TextTexture* tex = text(s, px);
    if (!tex) return;
    const float w = static_cast<float>(tex->w) / pixelScale,
                h = static_cast<float>(tex->h) / pixelScale;
    float x = r.min.x;
    if (align == Text::Align::Center) x = (r.min.x + r.max.x - w) * 0.5f;
    if (align == Text::Align::Right) x = r.max.x - w;
    const float y = (r.min.y + r.max.y - h) * 0.5f;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    glColor4f(color.r, color.g, color.b, color.a);
    quad(x, y, x + w, y + h);
    glDisable(GL_TEXTURE_2D);
  }

  void drawAds(World& world) {
    AdService* service = world.services().ads;
    const std::uint64_t now = SDL_GetTicks64();
    const double dt = lastTicks ? static_cast<double>(now - lastTicks) / 1000.0 : 0.0;
    lastTicks = now;
    if (!service) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1280, 0, 720, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float pixelScale = static_cast<float>(height) / 720.0f;
    Painter paint;
    paint.fill = [](const Widget::Rect& r, glm::vec4 c) {
      glColor4f(c.r, c.g, c.b, c.a);
      quad(r.min.x, r.min.y, r.max.x, r.max.y);
    };
    paint.label = [this, pixelScale](const std::string& s, int size, const Widget::Rect& r,
                                     glm::vec4 c) {
      drawLabel(s, size, r, c, Text::Align::Center, pixelScale);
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

  void drawUi(World& world) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    std::vector<Canvas*> canvases;
    world.forEachComponent([&](Component& c) {
      if (auto* cv = dynamic_cast<Canvas*>(&c); cv && cv->isActiveAndEnabled())
        canvases.push_back(cv);
    });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : canvases) drawCanvas(*c);
    drawAds(world);
    glDisable(GL_BLEND);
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
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  impl->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  o.width, o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!impl->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  impl->gl = SDL_GL_CreateContext(impl->window);
  if (!impl->gl) {
    error = std::string("cannot get OpenGL: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  if (TTF_Init() == 0)
    for (const char* f : kFonts)
      if (SDL_RWops* rw = SDL_RWFromFile(f, "rb")) {
        SDL_RWclose(rw);
        impl->fontFile = f;
        break;
      }
  if (impl->fontFile.empty())
    std::fprintf(stderr, "stuntdrive: no font found; texts are not drawn\n");
  impl->primitives.build();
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
  ++impl_->frame;
  glViewport(0, 0, impl_->width, impl_->height);
  impl_->drawScene(world);
  impl_->drawUi(world);
  impl_->evictTexts();
}

void Window::present() {
  SDL_GL_SwapWindow(impl_->window);
  if (!impl_->presented++) reportFirstPresent();
}

bool Window::saveScreenshot(const std::filesystem::path& file, std::string& error) {
  const int w = impl_->width, h = impl_->height;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // OpenGL reads bottom row first; PNG wants the top row first.
  std::vector<std::uint8_t> flipped(pixels.size());
  const std::size_t stride = static_cast<std::size_t>(w) * 3;
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels.begin() + static_cast<long>((h - 1 - y) * stride), stride,
                flipped.begin() + static_cast<long>(y * stride));
  if (!writePng(file, w, h, flipped)) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace platform
