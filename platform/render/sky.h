// SPDX-License-Identifier: MIT
// The scene's sky: which material the window paints behind everything, and how the scene is lit
// under it (sun, ambient light, fog). The last Sky enabled is the current one, so a level can
// switch skies by enabling another or by changing `material`.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/world.h"
#include "platform/render/material.h"
#include "platform/render/sky_light.h"

namespace platform {

class Sky : public Component, public SkyLight, public SkyLook {
 public:
  Handle<Material> material;

  // The world's current sky, or nullptr.
  static Sky* current(World& world) { return world.context<Current>().sky.get(); }
  // The current sky's material, or nullptr.
  static Material* currentMaterial(World& world) {
    Sky* s = current(world);
    return s ? s->material.get() : nullptr;
  }

 protected:
  void onEnable() override { world().context<Current>().sky = this; }
  void onDisable() override {
    Current& c = world().context<Current>();
    if (c.sky == this) c.sky = nullptr;
  }

 private:
  struct Current {
    Handle<Sky> sky;
  };
};

}  // namespace platform
