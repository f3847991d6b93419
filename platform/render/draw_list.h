// SPDX-License-Identifier: MIT
// What one frame would draw, built from the scene without any graphics API: the camera, the
// sun and sky, every visible mesh with its world matrix and surface, the particle effects, and
// the canvases' rectangles and texts in drawing order. The window's renderer draws it; tests
// ask it what would be on screen, where and in which colour.
//
// Conventions: the game's frame has +X to the right of +Z (forward) with +Y up. Colours are as
// the scene gives them (sRGB, straight alpha). UI rectangles and text sizes are in window
// pixels, y up from the bottom-left corner, each canvas scaled to fit the window (see Canvas).
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/object_id.h"
#include "platform/render/instanced_set.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/sky_light.h"
#include "platform/ui/icon.h"
#include "platform/ui/text.h"
#include "platform/ui/widget.h"

namespace platform {

class World;
class SceneObject;

struct DrawCamera {
  bool present = false;  // false: nothing 3-D is drawn, only the clear colour and the UI
  glm::mat4 pose{1.0f};  // world matrix of the camera object (interpolated)
  glm::vec3 eye{0.0f}, forward{0.0f, 0.0f, 1.0f}, up{0.0f, 1.0f, 0.0f};
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f, farClip = 2000.0f;
  // View and projection for an aspect ratio, in OpenGL's conventions (the game's handedness
  // mirrored, so the winding of front faces is clockwise).
  glm::mat4 view() const;
  glm::mat4 projection(float aspect) const;
};

struct DrawSky {
  bool present = false;                        // a Sky component names a material
  glm::vec4 color{0.45f, 0.62f, 0.85f, 1.0f};  // the horizon's colour
  bool clouds = false;                         // the sky material's texture is "sky"
  float rotation = 0.0f;  // degrees about +Y ("_Rotation"); turns the clouds and the sun
  glm::vec3 sunDirection{0.4f, 0.8f, -0.45f};  // unit, towards the sun (turned by `rotation`)
  SkyLight light;                              // the current Sky's, else the defaults
  SkyLook look;  // the current Sky's; `color` above is already its horizon where it sets one
};

struct DrawMesh {
  MeshRenderer::Shape shape = MeshRenderer::Shape::Box;
  glm::mat4 model{1.0f};  // world matrix with the renderer's size applied
  glm::vec4 color{1.0f};
  std::string texture;  // procedural texture name, empty for plain colour
  glm::vec2 textureOffset{0.0f}, textureScale{1.0f};
  float emission = 0.0f;
  bool glossy = false;                            // car paint: a specular highlight
  std::shared_ptr<const TriangleMesh> triangles;  // Shape::Triangles: the code-made mesh
  ObjectId object;
  std::string name;  // the object's name, for tests and the frame overlay
};

struct DrawParticles {
  ParticleEmitter::Kind kind = ParticleEmitter::Kind::Fire;
  glm::mat4 frame{1.0f};  // the emitter object's world matrix (interpolated)
  float rate = 0.0f, lifetime = 1.0f, size = 0.5f, spread = 0.0f;
  glm::vec3 velocity{0.0f}, area{0.0f};
  bool burst = false;
  double age = 0.0;  // seconds of game time since the emitter became active
  std::uint32_t seed = 0;
  ObjectId object;
};

// A set of instanced scenery; the renderer culls it by chunk (visibleInstances).
struct DrawInstanced {
  std::shared_ptr<const InstancedSet> set;
  ObjectId object;
};

struct DrawQuad {
  Widget::Rect rect;  // window pixels, y up
  glm::vec4 color{1.0f};
  std::string text;    // empty: a filled rectangle
  int fontPixels = 0;  // the text's size in window pixels
  Text::Align align = Text::Align::Center;
  float radius = 0.0f;   // a filled rectangle's rounded corners, window pixels
  float outline = 0.0f;  // above 0: only a band this wide inside the edge is filled (a ring)
  std::optional<Icon::Shape> icon =
      std::nullopt;  // a picture from the icon atlas, tinted by `color`
};

// A font size in layout units drawn at `scale` pixels a unit, in whole pixels (6 at least).
int textPixels(int fontSize, float scale);

struct DrawList {
  DrawCamera camera;
  glm::vec4 clearColor{0.08f, 0.09f, 0.12f, 1.0f};
  DrawSky sky;
  double clock = 0.0;  // game time, seconds: particles and turning skies
  std::vector<DrawMesh> meshes;
  std::vector<DrawParticles> particles;
  std::vector<DrawInstanced> instanced;
  std::vector<DrawQuad> ui;  // back to front

  // The first mesh drawn for the object of that name, or nullptr.
  const DrawMesh* mesh(std::string_view objectName) const;
  // Every text on screen, in drawing order.
  std::vector<std::string> texts() const;
};

// What a frame of that aspect ratio draws of the list's instanced scenery: the instances of the
// chunks in view, per kind (a kind wholly culled comes with no instances).
std::vector<VisibleInstances> visibleInstances(const DrawList& list, float aspect);

// Where to draw an object this frame: its world matrix, or one smoothed between physics steps.
using PoseFn = std::function<glm::mat4(const SceneObject&, const glm::mat4& world)>;

// The frame the world would draw now. Without `pose`, objects are drawn where they are.
DrawList buildDrawList(World& world, const PoseFn& pose = {});

}  // namespace platform
