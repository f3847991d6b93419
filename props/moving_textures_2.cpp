// SPDX-License-Identifier: MIT
// The offset from the game clock.
#include "props/moving_textures_2.h"

#include "platform/engine/reflection.h"
#include "platform/render/mesh_renderer.h"

// Scrolls towards negative offsets for a positive speed: 0.5 at clock 4 gives (-2, 0), and a
// negative speed scrolls the other way.
void MovingTextures_2::onUpdate() {
  platform::MeshRenderer* r = object().getComponent<platform::MeshRenderer>();
  if (!r) return;
  const float t = time().clock();
  r->material().setTextureOffset("_MainTex", {-t * speed, 0.0f});
}

STUNTDRIVE_REFLECT(MovingTextures_2) { r.field("speed", &MovingTextures_2::speed); }
