// SDL2 window with a legacy OpenGL context: fixed-function lighting is plenty for primitive
// shapes and runs on every driver, software ones under a virtual display included.
#include "platform/window/window.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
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
#include "platform/render/render_stats.h"
#include "platform/render/sky.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_layers.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer.h"
#include "platform/ui/text.h"
#include "platform/window/ad_overlay.h"
#include "platform/window/png_writer.h"
#include "platform/window/pose_history.h"
#include "platform/window/primitives.h"
#include "platform/window/sdl_input.h"
#include "platform/window/window_icon.h"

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

}  // namespace

struct Window::Impl {
  std::unique_ptr<SdlInput> input;
  AdOverlay ads;
  PoseHistory poses;
  std::uint64_t lastTicks = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::map<int, TTF_Font*> fonts;  // by point size
  std::string fontFile;
  std::map<std::tuple<std::string, int>, TextTexture> texts;
  std::uint64_t frame = 0;
  Primitives primitives;
  int width = 1280, height = 720;
  std::uint32_t drawCalls = 0;  // this frame's, for the frame-time overlay

  ~Impl() {
    input.reset();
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
    if (const Material* sky = Sky::currentMaterial(world); sky && cam) clear = sky->color;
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
      if (mesh->shape == MeshRenderer::Shape::Triangles)
        drawTriangles(mesh->triangles.get());
      else
        primitives.draw(static_cast<int>(mesh->shape));
      ++drawCalls;
    });
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    poses.endFrame();
  }

  // A code-made mesh (a level's road) with its own per-vertex colours, seen from both sides.
  static void drawTriangles(const TriangleMesh* m) {
    if (!m || m->empty()) return;
    glDisable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m->positions.data());
    glNormalPointer(GL_FLOAT, 0, m->normals.data());
    glColorPointer(4, GL_FLOAT, 0, m->colors.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m->indices.size()), GL_UNSIGNED_INT,
                   m->indices.data());
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_CULL_FACE);
  }

  void drawCanvas(Canvas& canvas) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The canvas scales to fit the window (see Canvas): its layout spans the whole window.
    const glm::vec2 layout = canvas.layoutSize();
    glOrtho(0, layout.x, 0, layout.y, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Text textures are made at the window's pixel size; scale the glyphs with the canvas.
    const float pixelScale = canvas.scale();
    forEachInLayer(canvas.object(), [&](SceneObject& o) {
      for (const auto& comp : o.components()) {
        if (!comp->isActiveAndEnabled()) continue;
        if (auto* img = dynamic_cast<Image*>(comp.get())) drawImage(*img);
        if (auto* txt = dynamic_cast<Text*>(comp.get())) drawText(*txt, pixelScale);
      }
    });
  }

  void quad(float x0, float y0, float x1, float y1) {
    ++drawCalls;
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
    const float pixelScale = adScale();
    ads.screen = windowPixels() / pixelScale;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, ads.screen.x, 0, ads.screen.y, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Painter paint;
    paint.fill = [this](const Widget::Rect& r, glm::vec4 c) {
      glColor4f(c.r, c.g, c.b, c.a);
      quad(r.min.x, r.min.y, r.max.x, r.max.y);
    };
    paint.label = [this, pixelScale](const std::string& s, int size, const Widget::Rect& r,
                                     glm::vec4 c) {
      drawLabel(s, size, r, c, Text::Align::Center, pixelScale);
    };
    ads.draw(*service, dt, paint);
  }

  glm::vec2 windowPixels() const { return {static_cast<float>(width), static_cast<float>(height)}; }
  // The ad cards are laid out like a canvas of the 1280 x 720 reference (see AdOverlay::screen).
  float adScale() const { return Canvas::fitScale(windowPixels(), {1280.0f, 720.0f}); }
  // The ad cards' screen (y up) from a window pixel (y down).
  glm::vec2 toAdScreen(glm::vec2 p) const {
    return glm::vec2(p.x, windowPixels().y - p.y) / adScale();
  }

  void drawUi(World& world) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (Canvas* c : canvasesInDrawOrder(world)) drawCanvas(*c);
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
  // Adaptive sync first (a late frame tears instead of waiting a whole refresh), then plain.
  if (!o.vsync || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  setWindowIcon(impl->window);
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

void Window::render(World& world) {
  world.setDrawn(true);  // from now on the world does its visual-only work (wheels) for us
  ++impl_->frame;
  impl_->drawCalls = 0;
  SDL_GL_GetDrawableSize(impl_->window, &impl_->width, &impl_->height);
  glViewport(0, 0, impl_->width, impl_->height);
  impl_->drawScene(world);
  impl_->drawUi(world);
  impl_->evictTexts();
  if (RenderStats* stats = world.services().renderStats) stats->drawCalls = impl_->drawCalls;
}

void Window::present() { SDL_GL_SwapWindow(impl_->window); }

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
