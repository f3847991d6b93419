// Scene fields of the render components.
#include "platform/engine/reflection.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

namespace platform {

STUNTDRIVE_REFLECT(MeshRenderer) {
  r.field("shape", &MeshRenderer::shape)
      .names({{"box", 0}, {"ramp", 1}, {"cylinder", 2}, {"sphere", 3}, {"plane", 4}});
  r.field("size", &MeshRenderer::size);
  r.field("color", &MeshRenderer::color);
}

STUNTDRIVE_REFLECT(Camera) {
  r.field("fieldOfView", &Camera::fieldOfView);
  r.field("nearClip", &Camera::nearClip);
  r.field("farClip", &Camera::farClip);
  r.field("depth", &Camera::depth);
  r.field("clearColor", &Camera::clearColor);
}

}  // namespace platform
