// SPDX-License-Identifier: MIT
// The offset from the game clock.
#include "props/moving_textures.h"

#include "platform/engine/reflection.h"
#include "platform/render/mesh_renderer.h"

// Derives the offset from the clock instead of adding steps, so frame rate cannot change it: speed
// 0.5 at clock 4 gives (0, 2).
void MovingTextures::onUpdate() {
  platform::MeshRenderer* r = object().getComponent<platform::MeshRenderer>();
  if (!r) return;
  const float t = time().clock();
  r->material().setTextureOffset("_MainTex", {0.0f, t * speed});
}

STUNTDRIVE_REFLECT(MovingTextures) { r.field("speed", &MovingTextures::speed); }
