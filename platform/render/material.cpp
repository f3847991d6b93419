// SPDX-License-Identifier: MIT
// Named material properties: the well-known names map to members, the rest to small lists.
#include "platform/render/material.h"

namespace platform {

namespace {
// Keeps material properties under their names. The colour and texture offset accessors first test
// for the one name that has its own member, then fall back to a linear search of the list for that
// value type. put replaces an existing entry or appends a new one, so a name appears at most once
// in each list.
template <class T>
T* findIn(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
  for (auto& [n, v] : list)
    if (n == name) return &v;
  return nullptr;
}
template <class T>
const T* findIn(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
  for (const auto& [n, v] : list)
    if (n == name) return &v;
  return nullptr;
}
template <class T>
void put(std::vector<std::pair<std::string, T>>& list, std::string_view name, const T& value) {
  // A name already present is overwritten in place; the append makes its own string, since the
  // view may not outlive the call.
  if (T* v = findIn(list, name))
    *v = value;
  else
    list.emplace_back(std::string(name), value);
}
}  // namespace

void MaterialState::setColor(std::string_view name, const glm::vec4& value) {
  if (name == "_Color")
    color = value;
  else
    put(colors_, name, value);
}

glm::vec4 MaterialState::getColor(std::string_view name) const {
  if (name == "_Color") return color;
  const glm::vec4* v = findIn(colors_, name);
  return v ? *v : glm::vec4(1.0f);
}

void MaterialState::setTextureOffset(std::string_view name, const glm::vec2& value) {
  if (name == "_MainTex")
    textureOffset = value;
  else
    put(offsets_, name, value);
}

glm::vec2 MaterialState::getTextureOffset(std::string_view name) const {
  if (name == "_MainTex") return textureOffset;
  const glm::vec2* v = findIn(offsets_, name);
  return v ? *v : glm::vec2(0.0f);
}

// No float has a member of its own, so every name goes to the list.
void MaterialState::setFloat(std::string_view name, float value) { put(floats_, name, value); }

float MaterialState::getFloat(std::string_view name) const {
  const float* v = findIn(floats_, name);
  return v ? *v : 0.0f;
}

}  // namespace platform
