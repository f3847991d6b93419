// SPDX-License-Identifier: MIT
// Materials: a colour, a procedural texture with its offset and scale, and named float
// properties. Shaders know properties by name ("_Color", "_MainTex", "_Rotation"); the common
// ones have their own members, others are kept in small lists.
//
// A Material component is a scene asset: an object carrying one (by convention under a
// "Materials" root) is what renderers and behaviours reference. Renderers that share it change
// together; MeshRenderer::material() gives a renderer its own copy.
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/component.h"

namespace platform {

struct MaterialState {
  glm::vec4 color{1.0f};          // "_Color"
  std::string texture;            // procedural texture name; empty for a plain colour
  glm::vec2 textureOffset{0.0f};  // of "_MainTex"
  glm::vec2 textureScale{1.0f};

  void setColor(std::string_view name, const glm::vec4& value);
  glm::vec4 getColor(std::string_view name) const;  // white when never set
  void setTextureOffset(std::string_view name, const glm::vec2& value);
  glm::vec2 getTextureOffset(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;  // 0 when never set

 private:
  std::vector<std::pair<std::string, glm::vec4>> colors_;
  std::vector<std::pair<std::string, glm::vec2>> offsets_;
  std::vector<std::pair<std::string, float>> floats_;
};

class Material : public Component, public MaterialState {};

}  // namespace platform
