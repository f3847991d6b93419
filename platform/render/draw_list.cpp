// SPDX-License-Identifier: MIT
// Walks the scene once per frame; no graphics API here, so tests can build it headless.
#include "platform/render/draw_list.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"
#include "platform/render/scenery_instances.h"
#include "platform/render/shape_meshes.h"
#include "platform/render/sky.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_layers.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer.h"

namespace platform {

namespace {

void addCanvas(Canvas& canvas, std::vector<DrawQuad>& out) {
  const float scale = canvas.scale();
  auto pixels = [scale](const Widget::Rect& r) {
    return Widget::Rect{r.min * scale, r.max * scale};
  };
  forEachInLayer(canvas.object(), [&](SceneObject& o) {
    for (const auto& comp : o.components()) {
      if (!comp->isActiveAndEnabled()) continue;
      if (auto* img = dynamic_cast<Image*>(comp.get())) {
        Widget::Rect r = img->screenRect();
        if (img->fill == Image::Fill::Horizontal)
          r.max.x = r.min.x + (r.max.x - r.min.x) * img->drawnFill();
        if (img->fill == Image::Fill::Vertical)
          r.max.y = r.min.y + (r.max.y - r.min.y) * img->drawnFill();
        out.push_back({pixels(r), img->color, {}, 0, Text::Align::Center});
      } else if (auto* txt = dynamic_cast<Text*>(comp.get())) {
        if (!txt->text.empty())
          out.push_back({pixels(txt->screenRect()), txt->color, txt->text,
                         textPixels(txt->fontSize, scale), txt->align});
      }
    }
  });
}

// The ring round the focused button, drawn with its canvas so a panel over it covers it too.
void addFocusRing(const Widget& w, float scale, std::vector<DrawQuad>& out) {
  constexpr float kGap = 4.0f, kWidth = 4.0f;
  constexpr glm::vec4 kColour{1.0f, 0.84f, 0.2f, 1.0f};
  const Widget::Rect r = w.screenRect();
  const glm::vec2 lo = r.min - kGap, hi = r.max + kGap;
  const Widget::Rect sides[] = {{{lo.x - kWidth, lo.y - kWidth}, {hi.x + kWidth, lo.y}},
                                {{lo.x - kWidth, hi.y}, {hi.x + kWidth, hi.y + kWidth}},
                                {{lo.x - kWidth, lo.y}, {lo.x, hi.y}},
                                {{hi.x, lo.y}, {hi.x + kWidth, hi.y}}};
  for (const Widget::Rect& side : sides)
    out.push_back({{side.min * scale, side.max * scale}, kColour, {}, 0, Text::Align::Center});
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
  for (Canvas* c : canvasesInDrawOrder(world)) {
    addCanvas(*c, list.ui);
    if (ring && canvasOf(*ring) == c) addFocusRing(*ring, c->scale(), list.ui);
  }
  return list;
}

}  // namespace platform
