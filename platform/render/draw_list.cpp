// SPDX-License-Identifier: MIT
// Walks the scene once per frame; no graphics API here, so tests can build it headless.
#include "platform/render/draw_list.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/input/input_state.h"
#include "platform/render/camera.h"
#include "platform/render/scenery_instances.h"
#include "platform/render/shape_meshes.h"
#include "platform/render/sky.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_layers.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/icon.h"
#include "platform/ui/image.h"
#include "platform/ui/panel_card.h"
#include "platform/ui/pointer.h"

namespace platform {

namespace {

// The skin: a button's image has rounded corners, lightens while the mouse is over it and
// darkens while it is held down, so a player sees what a click will hit.
constexpr float kButtonRadius = 10.0f;  // layout units
glm::vec4 buttonShade(const Button& b, glm::vec4 c, bool hovered) {
  if (!b.accepts()) return c;
  if (b.pressed()) return {glm::vec3(c) * 0.75f, c.a};
  if (hovered) return {glm::mix(glm::vec3(c), glm::vec3(1.0f), 0.18f), c.a};
  return c;
}

// A panel that opens (an object with a FocusPanel, shown) fades in over its first moments while
// its card and contents rise and grow into place, on the unscaled clock, so it opens the same
// behind a paused game. Only the drawing moves: a press lands where the widget will be, so no
// transition holds up a player, a scenario or the autopilot. Kept per world: when each panel
// shown in the last list was first seen.
constexpr double kPanelFade = 0.15;     // seconds
constexpr double kPanelMove = 0.2;      // seconds
constexpr float kPanelRise = 28.0f;     // layout units it rises through
constexpr float kPanelGrow = 0.06f;     // the share of its size it grows by
constexpr float kPressedScale = 0.95f;  // a held button sinks a little under the pointer

struct PanelFades {
  std::vector<std::pair<ObjectId, double>> shownSince, next;
  double now = 0.0;
  // Seconds since the panel on `p` was first seen shown (0 on the frame it opens).
  double age(const SceneObject& p) {
    double since = now;
    for (const auto& [id, t] : shownSince)
      if (id == p.id()) since = t;
    if (std::none_of(next.begin(), next.end(), [&](auto& e) { return e.first == p.id(); }))
      next.emplace_back(p.id(), since);
    return now - since;
  }
};

// How the quads of one object are drawn this frame: scaled about `centre` (window pixels),
// moved by `offset`, their colour's alpha multiplied by `opacity`.
struct Motion {
  struct Step {
    glm::vec2 centre{0.0f};
    float scale = 1.0f;
    glm::vec2 offset{0.0f};
  };
  std::vector<Step> steps;  // innermost first
  float opacity = 1.0f;

  glm::vec2 apply(glm::vec2 p) const {
    for (const Step& s : steps) p = s.centre + (p - s.centre) * s.scale + s.offset;
    return p;
  }
  void apply(DrawQuad& q) const {
    q.color.a *= opacity;
    if (steps.empty()) return;
    float grow = 1.0f;
    for (const Step& s : steps) grow *= s.scale;
    q.rect = {apply(q.rect.min), apply(q.rect.max)};
    q.radius *= grow;
    q.outline *= grow;
  }
};

float easeOut(double t) {
  const float u = 1.0f - static_cast<float>(std::clamp(t, 0.0, 1.0));
  return 1.0f - u * u * u;
}

glm::vec2 centreOf(const Widget::Rect& r) { return (r.min + r.max) * 0.5f; }

// The layout the card of a panel is kept inside: the whole canvas.
Widget::Rect canvasRect(const Canvas& c) { return {glm::vec2(0.0f), c.layoutSize()}; }

class Motions {
 public:
  Motions(const Canvas& canvas, PanelFades& fades) : canvas_(canvas), fades_(fades) {}

  // The motion of `o`'s quads. A panel's own widgets (a dimming sheet over the screen) only
  // fade; its card and everything on it also move.
  Motion of(const SceneObject& o, bool ownWidgets = true) {
    Motion m;
    const float scale = canvas_.scale();
    for (const SceneObject* p = &o; p; p = p->parent()) {
      if (const Button* b = p->getComponent<Button>(); b && b->pressed() && b->accepts())
        if (const Widget* w = p->getComponent<Widget>())
          m.steps.push_back({centreOf(w->screenRect()) * scale, kPressedScale, {}});
      if (!p->getComponent<FocusPanel>()) continue;
      const double age = fades_.age(*p);
      m.opacity = static_cast<float>(std::clamp(age / kPanelFade, 0.0, 1.0));
      if (p == &o && ownWidgets) break;
      const float e = easeOut(age / kPanelMove);
      if (e < 1.0f)
        m.steps.push_back({panelCentre(*p) * scale,
                           1.0f - kPanelGrow * (1.0f - e),
                           {0.0f, -kPanelRise * (1.0f - e) * scale}});
      break;
    }
    return m;
  }

 private:
  glm::vec2 panelCentre(const SceneObject& panel) const {
    if (const PanelCard* card = panel.getComponent<PanelCard>())
      if (auto r = card->rect(canvasRect(canvas_))) return centreOf(*r);
    return canvas_.layoutSize() * 0.5f;
  }
  const Canvas& canvas_;
  PanelFades& fades_;
};

void addCard(const PanelCard& card, const Canvas& canvas, std::vector<DrawQuad>& out) {
  const auto r = card.rect(canvasRect(canvas));
  if (!r) return;
  const float scale = canvas.scale();
  auto pixels = [scale](const Widget::Rect& x) {
    return Widget::Rect{x.min * scale, x.max * scale};
  };
  const float radius =
      std::min(card.cornerRadius, 0.5f * std::min(r->max.x - r->min.x, r->max.y - r->min.y));
  out.push_back({pixels(*r), card.color, {}, 0, Text::Align::Center, radius * scale});
  if (auto bar = card.titleRect(*r)) {
    // The bar keeps the card's round top corners; its square lower edge is hidden by a strip
    // of its own colour, so it meets the card's body in a straight line.
    out.push_back({pixels(*bar), card.titleColor, {}, 0, Text::Align::Center, radius * scale});
    const float strip = std::min(radius, 0.5f * (bar->max.y - bar->min.y));
    out.push_back({pixels({bar->min, {bar->max.x, bar->min.y + strip}}), card.titleColor, {}, 0});
  }
  // A thin light rim picks the card out of a busy scene.
  out.push_back({pixels(*r),
                 {1.0f, 1.0f, 1.0f, 0.14f * card.color.a},
                 {},
                 0,
                 Text::Align::Center,
                 radius * scale,
                 1.5f * scale});
}

void addCanvas(Canvas& canvas, const Button* hovered, PanelFades& fades,
               std::vector<DrawQuad>& out) {
  const float scale = canvas.scale();
  auto pixels = [scale](const Widget::Rect& r) {
    return Widget::Rect{r.min * scale, r.max * scale};
  };
  Motions motions(canvas, fades);
  forEachInLayer(canvas.object(), [&](SceneObject& o) {
    const std::size_t first = out.size();
    for (const auto& comp : o.components()) {
      if (!comp->isActiveAndEnabled()) continue;
      if (auto* img = dynamic_cast<Image*>(comp.get())) {
        Widget::Rect r = img->screenRect();
        const float whole = std::min(r.max.x - r.min.x, r.max.y - r.min.y);
        if (img->fill == Image::Fill::Horizontal)
          r.max.x = r.min.x + (r.max.x - r.min.x) * img->drawnFill();
        if (img->fill == Image::Fill::Vertical)
          r.max.y = r.min.y + (r.max.y - r.min.y) * img->drawnFill();
        const Button* button = o.getComponent<Button>();
        float radius = img->cornerRadius >= 0.0f ? img->cornerRadius
                       : button                  ? kButtonRadius
                                                 : 0.0f;
        radius = std::min(radius, 0.5f * whole);
        const glm::vec4 colour =
            button ? buttonShade(*button, img->color, button == hovered) : img->color;
        out.push_back({pixels(r), colour, {}, 0, Text::Align::Center, radius * scale});
      } else if (auto* txt = dynamic_cast<Text*>(comp.get())) {
        if (!txt->text.empty())
          out.push_back({pixels(txt->screenRect()), txt->color, txt->text,
                         textPixels(txt->fontSize, scale), txt->align});
      } else if (auto* icon = dynamic_cast<Icon*>(comp.get())) {
        DrawQuad q{pixels(icon->drawnRect()), icon->color, {}, 0};
        q.icon = icon->shape;
        out.push_back(q);
      }
    }
    const Motion own = motions.of(o);
    for (std::size_t i = first; i < out.size(); ++i) own.apply(out[i]);
    if (const PanelCard* card = o.getComponent<PanelCard>(); card && card->isActiveAndEnabled()) {
      const std::size_t cardFirst = out.size();
      addCard(*card, canvas, out);
      const Motion moving = motions.of(o, false);
      for (std::size_t i = cardFirst; i < out.size(); ++i) moving.apply(out[i]);
    }
  });
}

// The ring round the focused button, drawn with its canvas so a panel over it covers it too;
// its corners follow the button's, and it moves with it as its panel opens.
void addFocusRing(const Widget& w, const Canvas& canvas, PanelFades& fades,
                  std::vector<DrawQuad>& out) {
  constexpr float kGap = 4.0f, kWidth = 4.0f;
  constexpr glm::vec4 kColour{1.0f, 0.84f, 0.2f, 1.0f};
  const float scale = canvas.scale();
  const Widget::Rect r = w.screenRect();
  const glm::vec2 lo = r.min - kGap - kWidth, hi = r.max + kGap + kWidth;
  const float inner = w.object().getComponent<Button>() ? kButtonRadius : 0.0f;
  const float radius = std::min(inner + kGap + kWidth, 0.5f * std::min(hi.x - lo.x, hi.y - lo.y));
  DrawQuad ring{{lo * scale, hi * scale}, kColour,       {}, 0, Text::Align::Center,
                radius * scale,           kWidth * scale};
  Motions(canvas, fades).of(w.object()).apply(ring);
  out.push_back(ring);
}

}  // namespace

int textPixels(int fontSize, float scale) {
  return std::max(6, static_cast<int>(static_cast<float>(fontSize) * scale + 0.5f));
}

glm::mat4 DrawCamera::view() const {
  // OpenGL's frame is the mirror image of the game's: flip X (and with it the front faces).
  return glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f)) *
         glm::lookAt(eye, eye + forward, up);
}

glm::mat4 DrawCamera::projection(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

std::vector<VisibleInstances> visibleInstances(const DrawList& list, float aspect) {
  std::vector<VisibleInstances> out;
  if (!list.camera.present) return out;
  const glm::mat4 viewProj = list.camera.projection(aspect) * list.camera.view();
  for (const DrawInstanced& d : list.instanced)
    cullInstances(*d.set, viewProj, list.camera.eye, out);
  return out;
}

const DrawMesh* DrawList::mesh(std::string_view objectName) const {
  for (const DrawMesh& m : meshes)
    if (m.name == objectName) return &m;
  return nullptr;
}

std::vector<std::string> DrawList::texts() const {
  std::vector<std::string> out;
  for (const DrawQuad& q : ui)
    if (!q.text.empty()) out.push_back(q.text);
  return out;
}

DrawList buildDrawList(World& world, const PoseFn& pose) {
  DrawList list;
  list.clock = world.time().time;
  auto placed = [&](const SceneObject& o) {
    const glm::mat4 m = o.transform().worldMatrix();
    return pose ? pose(o, m) : m;
  };

  // The world keeps its cameras, meshes and emitters listed by kind: no walk of the scene here.
  Camera* cam = nullptr;
  for (Camera* k : world.componentsOf<Camera>())
    if (k->isActiveAndEnabled() && (!cam || k->depth >= cam->depth)) cam = k;

  if (const Sky* sky = Sky::current(world)) {
    list.sky.light = *sky;
    list.sky.look = *sky;
    // A themed sky is a sky before the level has given it a material.
    if (sky->horizonColor.a > 0.0f) {
      list.sky.present = true;
      list.sky.clouds = true;
      list.sky.color = sky->horizonColor;
    }
  }
  if (const Material* sky = Sky::currentMaterial(world)) {
    list.sky.present = true;
    list.sky.color = sky->color;
    list.sky.clouds = sky->texture == "sky";
    list.sky.rotation = sky->getFloat("_Rotation");
    // A themed sky keeps its own colour whichever material the level drew for it.
    if (list.sky.look.horizonColor.a > 0.0f) list.sky.color = list.sky.look.horizonColor;
  }
  // The sun stands at the sky's elevation; the sky material's rotation turns it about the
  // vertical.
  const float turn = glm::radians(list.sky.rotation);
  const glm::vec3 sun = glm::normalize(list.sky.light.sunDirection);
  list.sky.sunDirection =
      glm::vec3(glm::rotate(glm::mat4(1.0f), turn, {0, 1, 0}) * glm::vec4(sun, 0));

  if (cam) {
    DrawCamera& dc = list.camera;
    dc.present = true;
    dc.pose = placed(cam->object());
    dc.eye = glm::vec3(dc.pose[3]);
    dc.forward = glm::normalize(glm::vec3(dc.pose[2]));
    dc.up = glm::normalize(glm::vec3(dc.pose[1]));
    dc.fieldOfView = cam->fieldOfView;
    dc.nearClip = cam->nearClip;
    dc.farClip = cam->farClip;
    list.clearColor = list.sky.present ? list.sky.color : cam->clearColor;

    for (MeshRenderer* mesh : world.componentsOf<MeshRenderer>()) {
      if (!mesh->isActiveAndEnabled()) continue;
      DrawMesh d;
      d.shape = mesh->shape;
      d.model = glm::scale(placed(mesh->object()), mesh->size);
      d.color = mesh->drawnColor() * mesh->tint;
      if (const MaterialState* m = mesh->drawnMaterial()) {
        d.texture = m->texture;
        d.textureOffset = m->textureOffset;
        d.textureScale = m->textureScale;
      } else {
        d.texture = mesh->texture;
      }
      if (d.texture.empty()) d.texture = mesh->texture;
      d.emission = mesh->emission;
      d.glossy = isCarPaint(mesh->shape);
      d.triangles = mesh->triangles;
      d.object = mesh->object().id();
      d.name = mesh->object().name();
      list.meshes.push_back(std::move(d));
    }
    for (SceneryInstances* sc : world.componentsOf<SceneryInstances>())
      if (sc->isActiveAndEnabled() && sc->set)
        list.instanced.push_back({sc->set, sc->object().id()});
    for (ParticleEmitter* fx : world.componentsOf<ParticleEmitter>()) {
      if (!fx->isActiveAndEnabled() || !fx->emitting) continue;
      DrawParticles p;
      p.kind = fx->kind;
      p.frame = placed(fx->object());
      p.rate = fx->rate;
      p.lifetime = std::max(0.05f, fx->lifetime);
      p.size = fx->size;
      p.spread = fx->spread;
      p.velocity = fx->velocity;
      p.area = fx->area;
      p.burst = fx->burst;
      p.age = std::max(0.0, world.time().time - fx->startedAt());
      p.seed = fx->object().id().index * 2654435761u;
      p.object = fx->object().id();
      if (p.burst && p.age > p.lifetime * 1.5) continue;  // spent
      list.particles.push_back(p);
    }
  } else {
    list.clearColor = glm::vec4(0.08f, 0.09f, 0.12f, 1.0f);
  }

  const Button* focused = world.context<FocusState>().focused.get();
  const Widget* ring = focused ? focused->object().getComponent<Widget>() : nullptr;
  const InputState* in = world.services().input;
  const Button* hovered = in && in->hovering ? buttonAtPixel(world, in->hover) : nullptr;
  PanelFades& fades = world.context<PanelFades>();
  fades.now = world.time().unscaledTime;
  fades.next.clear();
  for (Canvas* c : canvasesInDrawOrder(world)) {
    addCanvas(*c, hovered, fades, list.ui);
    if (ring && canvasOf(*ring) == c) addFocusRing(*ring, *c, fades, list.ui);
  }
  fades.shownSince.swap(fades.next);
  return list;
}

}  // namespace platform
