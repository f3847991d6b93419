// SPDX-License-Identifier: MIT
// What a frame would draw, asked headless: where and in which colour the meshes are, what is
// left out, the UI's order, the sky and sun, and the particle effects the game switches (the
// nitro flame through CarSelection, tyre smoke through the car controller).
#include "platform/render/draw_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <set>
#include <tuple>

#include "level/car_selection.h"
#include "platform/engine/reflection.h"
#include "platform/input/input_state.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/particle_billboards.h"
#include "platform/render/render_system.h"
#include "platform/render/shape_meshes.h"
#include "platform/render/sky.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "tests/level/level_fixture.h"
#include "tests/platform/vehiclekit/proving_ground.h"
#include "tests/support/test_world.h"

namespace {

using platform::DrawList;
using platform::MeshRenderer;
using platform::SceneObject;

MeshRenderer& box(testing_support::TestWorld& w, const std::string& name, glm::vec3 at,
                  glm::vec4 colour, SceneObject* parent = nullptr) {
  SceneObject& o = w.object(name, parent);
  o.transform().setLocalPosition(at);
  MeshRenderer& m = o.addComponent<MeshRenderer>();
  m.color = colour;
  return m;
}

TEST(DrawList, SaysWhatIsDrawnWhereAndInWhichColour) {
  testing_support::TestWorld w;
  SceneObject& cam = w.object("Cam");
  cam.transform().setLocalPosition({0, 1, -8});
  cam.addComponent<platform::Camera>().fieldOfView = 50.0f;
  MeshRenderer& red = box(w, "Red", {3, 1, 0}, {1, 0, 0, 1});
  red.size = {2, 1, 1};
  box(w, "Hidden", {0, 0, 0}, {0, 1, 0, 1}).object().setActive(false);
  box(w, "Off", {0, 0, 0}, {0, 1, 0, 1}).setEnabled(false);
  SceneObject& parent = w.object("Parent");
  parent.transform().setLocalPosition({0, 2, 0});
  box(w, "Child", {1, 0, 0}, {0, 0, 1, 1}, &parent);
  MeshRenderer& lamp = box(w, "Lamp", {0, 0, 5}, {1, 1, 1, 1});
  lamp.tint = {1, 0.1f, 0.1f, 1};
  lamp.emission = 0.5f;
  MeshRenderer& painted = box(w, "Painted", {0, 0, 6}, {1, 1, 1, 1});
  painted.material().color = {0.2f, 0.4f, 0.6f, 1};  // its own copy wins over `color`
  w.frames(1);

  const DrawList list = platform::buildDrawList(w.world());
  ASSERT_TRUE(list.camera.present);
  EXPECT_EQ(list.camera.eye, glm::vec3(0, 1, -8));
  EXPECT_FLOAT_EQ(list.camera.fieldOfView, 50.0f);
  const platform::DrawMesh* r = list.mesh("Red");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(glm::vec3(r->model[3]), glm::vec3(3, 1, 0));
  EXPECT_FLOAT_EQ(glm::length(glm::vec3(r->model[0])), 2.0f);  // the size is in the matrix
  EXPECT_EQ(r->color, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(list.mesh("Hidden"), nullptr);
  EXPECT_EQ(list.mesh("Off"), nullptr);
  ASSERT_NE(list.mesh("Child"), nullptr);
  EXPECT_EQ(glm::vec3(list.mesh("Child")->model[3]), glm::vec3(1, 2, 0));
  ASSERT_NE(list.mesh("Lamp"), nullptr);
  EXPECT_EQ(list.mesh("Lamp")->color, glm::vec4(1, 0.1f, 0.1f, 1));
  EXPECT_FLOAT_EQ(list.mesh("Lamp")->emission, 0.5f);
  ASSERT_NE(list.mesh("Painted"), nullptr);
  EXPECT_EQ(list.mesh("Painted")->color, glm::vec4(0.2f, 0.4f, 0.6f, 1));

  // The red box is right of the camera's view axis: on the right half of the picture.
  const glm::vec4 clip = list.camera.projection(16.0f / 9.0f) * list.camera.view() *
                         glm::vec4(glm::vec3(r->model[3]), 1.0f);
  EXPECT_GT(clip.x / clip.w, 0.2f);
}

TEST(DrawList, CanvasesInSortOrderAndOnlyWhatIsShown) {
  testing_support::TestWorld w;
  SceneObject& top = w.object("Top");
  top.addComponent<platform::Canvas>().sortOrder = 5;
  platform::Image& banner = w.object("Banner", &top).addComponent<platform::Image>();
  banner.color = {0, 0, 1, 1};
  SceneObject& back = w.object("Back");
  back.addComponent<platform::Canvas>().sortOrder = 1;
  platform::Image& bar = w.object("Bar", &back).addComponent<platform::Image>();
  bar.fill = platform::Image::Fill::Horizontal;
  bar.fillAmount = 0.25f;
  bar.size = {400, 20};
  w.object("Label", &back).addComponent<platform::Text>().text = "READY";
  SceneObject& hidden = w.object("Hidden", &back);
  hidden.addComponent<platform::Text>().text = "HIDDEN";
  hidden.setActive(false);
  w.frames(1);

  const DrawList list = platform::buildDrawList(w.world());
  EXPECT_FALSE(list.camera.present);  // no camera: UI only
  EXPECT_TRUE(list.meshes.empty());
  ASSERT_EQ(list.ui.size(), 3u);
  EXPECT_FLOAT_EQ(list.ui[0].rect.max.x - list.ui[0].rect.min.x, 100.0f);  // a quarter drawn
  EXPECT_EQ(list.ui[1].text, "READY");
  EXPECT_EQ(list.ui[2].color, glm::vec4(0, 0, 1, 1));  // the higher sort order, last
  EXPECT_EQ(list.texts(), std::vector<std::string>{"READY"});
}

// The skin: a button's image is rounded, lighter under the mouse and darker while held; any
// other image is square unless it asks, and no corner is rounder than half the shorter side.
TEST(DrawList, ButtonsAreRoundedAndShowTheMouseOverThemAndTheirPress) {
  testing_support::TestWorld w;
  SceneObject& ui = w.object("Ui");
  ui.addComponent<platform::Canvas>();
  auto image = [&](const char* name, glm::vec2 at, glm::vec2 size) -> platform::Image& {
    platform::Image& i = w.object(name, &ui).addComponent<platform::Image>();
    i.anchor = i.pivot = {0, 0};
    i.position = at;
    i.size = size;
    i.color = {0.2f, 0.4f, 0.6f, 1.0f};
    return i;
  };
  platform::Image& plain = image("Plain", {0, 0}, {300, 200});
  platform::Image& card = image("Card", {0, 300}, {300, 200});
  card.cornerRadius = 18.0f;
  platform::Image& pill = image("Pill", {400, 300}, {200, 12});
  pill.cornerRadius = 40.0f;
  image("Play", {400, 0}, {200, 60}).object().addComponent<platform::Button>();
  platform::Button& held =
      image("Held", {700, 0}, {200, 60}).object().addComponent<platform::Button>();
  w.frames(1);
  platform::InputState& in = w.host().input();
  // Window pixels, y down: the canvas is 1280 x 720 at scale 1 here, so (500, 690) is over Play.
  in.hovering = true;
  in.hover = {500.0f, 690.0f};
  held.pointerDown();
  const DrawList list = platform::buildDrawList(w.world());
  ASSERT_EQ(list.ui.size(), 5u);
  struct Case {
    const char* what;
    float radius;
    glm::vec3 colour;
  } cases[] = {
      {"plain", 0.0f, {0.2f, 0.4f, 0.6f}},
      {"card", 18.0f, {0.2f, 0.4f, 0.6f}},
      {"pill", 6.0f, {0.2f, 0.4f, 0.6f}},
      {"hovered button", 10.0f, glm::mix(glm::vec3(0.2f, 0.4f, 0.6f), glm::vec3(1.0f), 0.18f)},
      // and it sinks a little under the pointer, about its middle
      {"held button", 9.5f, glm::vec3(0.2f, 0.4f, 0.6f) * 0.75f},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(list.ui[i].radius, cases[i].radius) << cases[i].what;
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(list.ui[i].color[k], cases[i].colour[k], 1e-5f) << cases[i].what;
  }
  EXPECT_NEAR(list.ui[4].rect.min.x, 800.0f - 95.0f, 1e-3f);
  EXPECT_NEAR(list.ui[4].rect.max.y, 30.0f + 28.5f, 1e-3f);
  EXPECT_EQ(list.ui[3].rect.min.x, 400.0f) << "only the held one sinks";
  in.hovering = false;
  held.pointerUp(false);
  const DrawList after = platform::buildDrawList(w.world());
  EXPECT_EQ(after.ui[3].color, plain.color) << "the mouse has left";
  EXPECT_EQ(after.ui[4].color, plain.color) << "let go";
  EXPECT_EQ(after.ui[4].rect.min.x, 700.0f) << "and back at its size";
}

// A panel opening fades in over a few frames of the real clock, paused game or not; what is
// not on a panel is drawn at once.
TEST(DrawList, APanelFadesInAsItOpens) {
  testing_support::TestWorld w;
  SceneObject& ui = w.object("Ui");
  ui.addComponent<platform::Canvas>();
  w.object("Hud", &ui).addComponent<platform::Image>().color = {1, 1, 1, 1};
  SceneObject& panel = w.object("Panel", &ui);
  panel.addComponent<platform::Image>().color = {1, 1, 1, 0.8f};
  panel.addComponent<platform::FocusPanel>();
  w.object("Title", &panel).addComponent<platform::Text>().text = "PAUSED";
  panel.setActive(false);
  w.frames(1);
  w.world().time().timeScale = 0.0;
  panel.setActive(true);
  std::vector<float> panelAlpha, titleAlpha;
  for (int frame = 0; frame < 12; ++frame) {
    const DrawList list = platform::buildDrawList(w.world());
    ASSERT_EQ(list.ui.size(), 3u);
    EXPECT_EQ(list.ui[0].color.a, 1.0f) << "the HUD, frame " << frame;
    panelAlpha.push_back(list.ui[1].color.a);
    titleAlpha.push_back(list.ui[2].color.a);
    w.frames(1);
  }
  EXPECT_EQ(panelAlpha.front(), 0.0f);
  EXPECT_TRUE(std::is_sorted(panelAlpha.begin(), panelAlpha.end()));
  EXPECT_GT(panelAlpha[4], 0.0f);
  EXPECT_LT(panelAlpha[4], 0.8f);
  EXPECT_FLOAT_EQ(panelAlpha.back(), 0.8f) << "at its own colour after 0.15 s";
  EXPECT_FLOAT_EQ(titleAlpha.back(), 1.0f);
  panel.setActive(false);
  w.frames(1);
  platform::buildDrawList(w.world());
  panel.setActive(true);
  EXPECT_EQ(platform::buildDrawList(w.world()).ui[1].color.a, 0.0f) << "opened again";
}

TEST(DrawList, TheSkyMaterialColoursTheBackgroundAndItsRotationTurnsTheSun) {
  testing_support::TestWorld w;
  w.object("Cam").addComponent<platform::Camera>();
  platform::Material& m = w.object("SkyMat").addComponent<platform::Material>();
  m.color = {0.9f, 0.5f, 0.2f, 1};
  m.texture = "sky";
  w.object("Sky").addComponent<platform::Sky>().material = &m;
  w.frames(1);
  const DrawList still = platform::buildDrawList(w.world());
  EXPECT_EQ(still.clearColor, m.color);
  EXPECT_TRUE(still.sky.clouds);
  m.setFloat("_Rotation", 90.0f);
  const DrawList turned = platform::buildDrawList(w.world());
  const glm::vec3 expected =
      glm::vec3(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {0, 1, 0}) *
                glm::vec4(still.sky.sunDirection, 0));
  EXPECT_NEAR(glm::distance(turned.sky.sunDirection, expected), 0.0f, 1e-5f);
  EXPECT_NEAR(turned.sky.sunDirection.y, still.sky.sunDirection.y, 1e-5f);  // same height
}

// The light a scene file gives its sky reaches the frame: the sun's height and colour, the
// ambient light and the fog; a scene without a sky is lit by the same defaults.
TEST(DrawList, TheSkyOfTheSceneSaysHowTheFrameIsLit) {
  testing_support::TestWorld w;
  w.object("Cam").addComponent<platform::Camera>();
  w.frames(1);
  const platform::SkyLight defaults;
  const DrawList bare = platform::buildDrawList(w.world());
  EXPECT_FLOAT_EQ(bare.sky.light.fogDensity, defaults.fogDensity);
  EXPECT_NEAR(glm::distance(bare.sky.sunDirection, glm::normalize(defaults.sunDirection)), 0.0f,
              1e-6f);

  platform::Sky& sky = w.object("Sky").addComponent<platform::Sky>();
  const std::pair<const char*, const char*> fields[] = {
      {"sunDirection", "0 1 0"},      {"sunColor", "1 0.5 0.25"},
      {"sunIntensity", "2"},          {"ambientSky", "0.1 0.2 0.3"},
      {"ambientSkyStrength", "0.75"}, {"ambientGround", "0.3 0.2 0.1"},
      {"fogDensity", "0.01"},
  };
  for (const auto& [name, text] : fields) {
    const platform::FieldInfo* f = sky.classInfo()->field(name);
    ASSERT_NE(f, nullptr) << name << " is a scene field";
    std::string why;
    ASSERT_TRUE(platform::setFieldFromText(sky, *f, text, why)) << name << ": " << why;
  }
  w.frames(1);
  const DrawList lit = platform::buildDrawList(w.world());
  EXPECT_NEAR(glm::distance(lit.sky.sunDirection, glm::vec3(0, 1, 0)), 0.0f, 1e-6f);
  EXPECT_EQ(lit.sky.light.sunColor, glm::vec3(1, 0.5f, 0.25f));
  EXPECT_FLOAT_EQ(lit.sky.light.sunIntensity, 2.0f);
  EXPECT_EQ(lit.sky.light.ambientSky, glm::vec3(0.1f, 0.2f, 0.3f));
  EXPECT_FLOAT_EQ(lit.sky.light.ambientSkyStrength, 0.75f);
  EXPECT_EQ(lit.sky.light.ambientGround, glm::vec3(0.3f, 0.2f, 0.1f));
  EXPECT_FLOAT_EQ(lit.sky.light.fogDensity, 0.01f);
}

class NitroFlame : public level_testing::LevelScene {};

// The nitro button's operation shows the car's nitro effect: a flame behind the car, gone again
// when the button is let go.
TEST_F(NitroFlame, BehindTheCarOnlyWhileNitroIsOn) {
  startLevel(1);
  w.seconds(1);
  auto flames = [&] {
    std::vector<platform::Billboard> out;
    for (const platform::DrawParticles& p : platform::buildDrawList(world()).particles)
      if (p.kind == platform::ParticleEmitter::Kind::Nitro) platform::emitBillboards(p, out);
    return out;
  };
  EXPECT_TRUE(flames().empty());
  CarSelection::Instance->NitroSpeed_Down();
  w.seconds(0.5);
  const std::vector<platform::Billboard> on = flames();
  ASSERT_FALSE(on.empty());
  const glm::vec3 at = car().transform().position(), ahead = car().transform().forward();
  for (const platform::Billboard& b : on) EXPECT_LT(glm::dot(b.position - at, ahead), -1.8f);
  CarSelection::Instance->NitroSpeed_Up();
  w.frames(1);
  EXPECT_TRUE(flames().empty());
}

// The car controller lights the tyre smoke while the handbrake locks the rear wheels of a
// moving car, and not while it just drives or stands.
TEST(TyreSmoke, WhileTheHandbrakeSkidsAMovingCarOnly) {
  kittest::ProvingGround g;
  auto smoking = [&] {
    for (const platform::DrawParticles& p : platform::buildDrawList(g.w.world()).particles)
      if (p.kind == platform::ParticleEmitter::Kind::Smoke) return true;
    return false;
  };
  platform::InputState& in = g.w.host().input();
  in.setHeld(platform::Key::Handbrake, true);
  g.w.seconds(0.5);
  EXPECT_FALSE(smoking()) << "standing still";
  in.setHeld(platform::Key::Handbrake, false);
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.seconds(3);
  EXPECT_FALSE(smoking()) << "driving straight";
  in.setHeld(platform::Key::Handbrake, true);
  g.w.seconds(0.3);
  EXPECT_TRUE(smoking()) << "handbrake at " << g.controller->speed << " km/h";
}

TEST(Particles, ABurstIsSpentAndACountIsBounded) {
  platform::DrawParticles fx;
  fx.kind = platform::ParticleEmitter::Kind::Explosion;
  fx.burst = true;
  fx.rate = 1000;  // asks for far more than the bound
  fx.lifetime = 1.0f;
  fx.velocity = {0, 5, 0};
  std::vector<platform::Billboard> out;
  fx.age = 0.2;
  platform::emitBillboards(fx, out);
  EXPECT_GT(out.size(), 10u);
  EXPECT_LE(out.size(), static_cast<std::size_t>(platform::kMaxParticlesPerEmitter));
  out.clear();
  fx.age = 1.3;
  platform::emitBillboards(fx, out);
  EXPECT_TRUE(out.empty());
}

// As a world system, the renderer is handed one draw list at the end of every frame, after the
// frame's updates have moved things.
TEST(RenderSystem, HandsTheRendererEachFramesDrawList) {
  platform::RecordingRenderer recorder(2);
  platform::RenderSystem system(recorder, 1280, 720);  // outlives the world it is added to
  testing_support::TestWorld w;
  w.world().addSystem(&system);
  w.object("Cam").addComponent<platform::Camera>();
  MeshRenderer& m = box(w, "Mover", {0, 0, 0}, {1, 1, 1, 1});
  w.frames(3);
  EXPECT_EQ(recorder.drawn(), 3u);
  m.object().transform().setLocalPosition({0, 0, 4});
  w.frames(1);
  ASSERT_EQ(recorder.frames().size(), 2u);
  EXPECT_EQ(glm::vec3(recorder.frames()[0].mesh("Mover")->model[3]), glm::vec3(0, 0, 0));
  EXPECT_EQ(glm::vec3(recorder.last()->mesh("Mover")->model[3]), glm::vec3(0, 0, 4));
}

// What a window adds goes around every frame in one order: prepared (it may resize), each
// object placed by the pose, the overlay over the scene's list, then told it was drawn. While
// attached the world counts as drawn, also when the frame end leaves the drawing to its owner.
TEST(RenderSystem, DrawsEachFrameWithTheWindowsParts) {
  platform::RecordingRenderer recorder;
  std::vector<std::string> steps;
  platform::RenderSystem::FrameParts parts;
  parts.prepare = [&](platform::World&, platform::RenderSystem& s) {
    steps.push_back("prepare");
    s.resize(640, 360);
  };
  parts.pose = [&](const SceneObject&, const glm::mat4& m) {
    if (steps.empty() || steps.back() != "pose") steps.push_back("pose");
    return glm::translate(m, glm::vec3(0, 2, 0));
  };
  parts.overlay = [&](platform::World&, DrawList& list) {
    steps.push_back("overlay");
    list.ui.push_back({{{0, 0}, {10, 10}}, {1, 0, 0, 1}, "AD", 12, platform::Text::Align::Center});
  };
  parts.drawn = [&](platform::World&) { steps.push_back("drawn"); };
  platform::RenderSystem system(recorder, 1280, 720, std::move(parts));
  testing_support::TestWorld w;
  EXPECT_FALSE(w.world().drawn());
  w.world().addSystem(&system);
  EXPECT_TRUE(w.world().drawn());
  w.object("Cam").addComponent<platform::Camera>();
  box(w, "Mover", {0, 0, 0}, {1, 1, 1, 1});
  w.frames(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"prepare", "pose", "overlay", "drawn"}));
  EXPECT_EQ(system.width(), 640);
  ASSERT_NE(recorder.last(), nullptr);
  EXPECT_EQ(glm::vec3(recorder.last()->mesh("Mover")->model[3]), glm::vec3(0, 2, 0));
  ASSERT_FALSE(recorder.last()->ui.empty());
  EXPECT_EQ(recorder.last()->ui.back().text, "AD") << "the overlay goes over the scene";

  system.drawsAtFrameEnd = false;
  w.frames(1);
  EXPECT_EQ(recorder.drawn(), 1u);
  EXPECT_TRUE(w.world().drawn());
  system.draw(w.world());
  EXPECT_EQ(recorder.drawn(), 2u);
  w.world().removeSystem(&system);
  EXPECT_FALSE(w.world().drawn());
}

class TheCar : public level_testing::LevelScene {
 protected:
  const platform::DrawMesh* drawn(const DrawList& list, const std::string& path) {
    const platform::ObjectId id = w.at(path).id();
    for (const platform::DrawMesh& m : list.meshes)
      if (m.object == id) return &m;
    return nullptr;
  }
};

TEST_F(TheCar, EachSlotHasItsOwnColour) {
  std::set<std::tuple<float, float, float>> colours;
  for (int car = 1; car <= 6; ++car) {
    startLevel(1, car);
    const std::string body = "Cars/Car" + std::to_string(car) + "/Body";
    const DrawList list = platform::buildDrawList(world());
    const platform::DrawMesh* m = drawn(list, body);
    ASSERT_NE(m, nullptr) << body;
    EXPECT_TRUE(platform::isCarPaint(m->shape)) << body;
    colours.insert({m->color.r, m->color.g, m->color.b});
  }
  EXPECT_EQ(colours.size(), 6u);
}

// What a car shows of itself: the outline of its drawn shell (the wheels left out, as they
// ride on springs) in its own frame, to the centimetre, and its parts (shape and size); its
// lamps and its rims.
struct CarLook {
  std::tuple<int, int, int, int, int, int> outline;
  std::multiset<std::tuple<int, int, int, int>> parts;
  int lamps = 0;  // parts that glow while the car stands, brake lights not among them
  int rims = 0;   // cylinders turning with a tyre, smaller than it
  int colliders = 0;
};

struct Part {
  const SceneObject* object;
  bool onWheel;
};

void lookAt(const SceneObject& o, bool onWheel, std::vector<Part>& parts) {
  onWheel = onWheel || o.name().starts_with("Wheel");
  parts.push_back({&o, onWheel});
  for (const auto& ch : o.children()) lookAt(*ch, onWheel, parts);
}

CarLook lookOf(platform::World& world, const SceneObject& car) {
  std::vector<Part> parts;
  lookAt(car, false, parts);
  CarLook look;
  glm::vec3 lo(1e9f), hi(-1e9f);
  auto cm = [](float v) { return static_cast<int>(std::lround(v * 100.0f)); };
  for (const platform::DrawMesh& m : platform::buildDrawList(world).meshes) {
    auto at = std::find_if(parts.begin(), parts.end(),
                           [&](const Part& p) { return p.object->id() == m.object; });
    if (at == parts.end()) continue;
    const SceneObject& o = *at->object;
    // Through the tree rather than the drawn pose, which the physics may have tilted a hair.
    glm::mat4 inCar = glm::scale(glm::mat4(1.0f), o.getComponent<MeshRenderer>()->size);
    for (const SceneObject* up = &o; up != &car; up = up->parent())
      inCar = up->transform().localMatrix() * inCar;
    for (int corner = 0; corner < 8 && !at->onWheel; ++corner) {
      const glm::vec4 unit((corner & 1) - 0.5f, (corner >> 1 & 1) - 0.5f, (corner >> 2 & 1) - 0.5f,
                           1.0f);
      const glm::vec3 p(inCar * unit);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    const auto* mesh = o.getComponent<MeshRenderer>();
    look.parts.insert(
        {static_cast<int>(m.shape), cm(mesh->size.x), cm(mesh->size.y), cm(mesh->size.z)});
    if (m.emission > 0.0f && o.name() != "BrakeLights") ++look.lamps;
    const SceneObject* tyre = o.parent();
    const auto* tyreMesh = tyre ? tyre->getComponent<MeshRenderer>() : nullptr;
    if (m.shape == MeshRenderer::Shape::Cylinder && tyre && tyre->name() == "Tyre" && tyreMesh &&
        mesh->size.x < tyreMesh->size.x && mesh->size.z < tyreMesh->size.z)
      ++look.rims;
  }
  for (const Part& p : parts)
    if (p.object->getComponent<platform::Collider>() && p.object != &car) ++look.colliders;
  look.outline = {cm(lo.x), cm(lo.y), cm(lo.z), cm(hi.x), cm(hi.y), cm(hi.z)};
  return look;
}

// The four cars are four models: no two share an outline or a set of parts; each has head
// lamps, a rim in every wheel, and nothing it draws collides (the car's one box does).
TEST_F(TheCar, EachOfTheFourIsAModelOfItsOwn) {
  std::vector<CarLook> looks;
  for (int car = 1; car <= 4; ++car) {
    startLevel(1, car);
    const std::string path = "Cars/Car" + std::to_string(car);
    looks.push_back(lookOf(world(), w.at(path)));
    const CarLook& look = looks.back();
    EXPECT_GE(look.lamps, 2) << path;
    EXPECT_EQ(look.rims, 4) << path;
    EXPECT_EQ(look.colliders, 0) << path;
  }
  for (std::size_t a = 0; a < looks.size(); ++a)
    for (std::size_t b = a + 1; b < looks.size(); ++b) {
      EXPECT_NE(looks[a].outline, looks[b].outline)
          << "car " << a + 1 << " and car " << b + 1 << ": "
          << testing::PrintToString(looks[a].outline);
      EXPECT_NE(looks[a].parts, looks[b].parts) << "car " << a + 1 << " and car " << b + 1;
    }
}

// The car controller lights its brake lamps while the driver brakes (not while it coasts or
// stands): the drawn lamps glow red.
TEST(BrakeLights, GlowBrighterWhileTheDriverBrakes) {
  kittest::ProvingGround g;
  auto lamps = [&] {
    const platform::ObjectId id = g.w.at("Car1/BrakeLights").id();
    for (const platform::DrawMesh& m : platform::buildDrawList(g.w.world()).meshes)
      if (m.object == id) return m;
    ADD_FAILURE() << "no brake lights drawn";
    return platform::DrawMesh{};
  };
  g.w.seconds(0.5);
  const float tail = g.controller->tailGlow;
  EXPECT_GT(tail, 0.0f) << "tail lamps are lit";
  EXPECT_EQ(lamps().emission, tail) << "standing";
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.seconds(2);
  EXPECT_EQ(lamps().emission, tail) << "driving";
  g.controller->setKeyboardInput(0, 1, 0);
  g.w.frames(2);
  const platform::DrawMesh on = lamps();
  EXPECT_GT(on.emission, 2.0f * tail) << "braking";
  EXPECT_GT(on.color.r, on.color.g * 4.0f);  // red, through the lamp's tint
}

// The wheels are drawn from the vehicle's own wheel transforms: they turn about their axle as
// the car rolls, and the front ones steer while the rear ones do not.
TEST(Wheels, SpinWhileRollingAndTheFrontOnesSteer) {
  // Wheels are placed for drawing only where something draws.
  platform::RecordingRenderer recorder;
  platform::RenderSystem system(recorder, 1280, 720);  // outlives the world it is added to
  kittest::ProvingGround g;
  g.w.world().addSystem(&system);
  auto model = [&](const char* wheel) {
    const platform::ObjectId id = g.w.at(std::string("Car1/") + wheel + "/Tyre").id();
    for (const platform::DrawMesh& m : platform::buildDrawList(g.w.world()).meshes)
      if (m.object == id) return m.model;
    ADD_FAILURE() << wheel << " is not drawn";
    return glm::mat4(1.0f);
  };
  // The tyre's axis (its cylinder's Y) in the car's frame, and a spoke (its X).
  auto inCar = [&](const glm::mat4& m, int column) {
    return glm::normalize(glm::inverse(glm::mat3(g.car->transform().worldMatrix())) *
                          glm::normalize(glm::vec3(m[column])));
  };
  g.controller->setKeyboardInput(1, 0, 0);
  g.w.seconds(1);
  const glm::vec3 spokeBefore = inCar(model("WheelRL"), 0);
  g.w.frames(3);
  const glm::vec3 spokeAfter = inCar(model("WheelRL"), 0);
  EXPECT_LT(glm::dot(spokeBefore, spokeAfter), 0.999f) << "the rim turned";
  EXPECT_GT(std::abs(inCar(model("WheelRL"), 1).x), 0.99f) << "about the car's X axis";

  g.controller->setKeyboardInput(0.3f, 0, 1);
  g.w.seconds(0.5);
  const glm::vec3 front = inCar(model("WheelFL"), 1), rear = inCar(model("WheelRL"), 1);
  EXPECT_GT(std::abs(rear.x), 0.99f);
  EXPECT_GT(std::abs(front.z), 0.1f) << "the front axle turned with the steering";
}

}  // namespace
