// SPDX-License-Identifier: MIT
// What a 3-D object looks like: a primitive shape, its size and its surface colour or material.
// The window backend draws these; headless runs only keep them.
//
// Shapes are unit primitives scaled by `size`: a box; a ramp wedge (flat bottom, its slope
// rising from the bottom edge at -Z to the top edge at +Z, an upright back face at +Z); a
// cylinder along Y; a sphere; a plane in XZ at y = 0. `Triangles` draws `triangles`, a mesh made
// by code (a level's road), scaled by `size` like the rest. The car's own shapes fill the unit
// cube, front at +Z: a car body (bonnet, boot, head lights, grille), a cabin with windows, and
// a wheel along Y (tyre in the renderer's colour, a spoked rim that shows it turning).
//
// `texture` names a procedural texture ("asphalt", "kerb", "grass", "checker", "metal",
// "water") for a renderer without a material; a material's own texture wins.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/triangle_mesh.h"

namespace platform {

class MeshRenderer : public Component {
 public:
  enum class Shape {
    Box,
    Ramp,
    Cylinder,
    Sphere,
    Plane,
    Triangles,
    CarBody,
    CarCabin,
    Wheel,
    // The other cars' bodies and cabins: a low wedge with a fastback, a boxy hatch.
    CarBodyWedge,
    CarBodyBoxy,
    CarCabinFastback,
    CarCabinHatch,
    // A box with cut edges (blocks, crates): it collides as the box it fills.
    BevelBox,
    // Scenery, mostly drawn instanced (instanced_set.h): plants and rocks, buildings, and what
    // stands beside a track.
    TreeRound,
    TreePine,
    Bush,
    Rock,
    Cactus,
    Building,
    Fence,
    LampPost,
    Grandstand,
    ArrowBoard,
    Banner
  };
  Shape shape = Shape::Box;
  glm::vec3 size{1.0f};                     // metres, before the object's scale
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};  // used when there is no material
  Handle<Material> sharedMaterial;          // scene field "material"; may be shared
  std::string texture;                      // used when there is no material
  // Multiplies the drawn colour: a material that only says how bright (a brake light) can
  // come out red.
  glm::vec4 tint{1.0f};
  float emission = 0.0f;  // share of the colour that glows, unlit (lamps)
  // The mesh of Shape::Triangles, shared with whoever built it; its colours are its own.
  std::shared_ptr<const TriangleMesh> triangles;

  // This renderer's own copy of its material, made on first use from the shared material (or
  // from `color`); changing it changes no other renderer.
  MaterialState& material() {
    if (!own_) {
      own_ = std::make_unique<MaterialState>();
      if (const Material* m = sharedMaterial.get())
        *own_ = static_cast<const MaterialState&>(*m);
      else {
        own_->color = color;
        own_->texture = texture;
      }
    }
    return *own_;
  }
  bool hasOwnMaterial() const { return own_ != nullptr; }
  // What the window draws: the own copy, else the shared material, else nullptr (use `color`).
  const MaterialState* drawnMaterial() const {
    if (own_) return own_.get();
    return sharedMaterial.get();
  }
  glm::vec4 drawnColor() const {
    const MaterialState* m = drawnMaterial();
    return m ? m->color : color;
  }

 private:
  std::unique_ptr<MaterialState> own_;
};

}  // namespace platform
