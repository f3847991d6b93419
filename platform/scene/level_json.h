// SPDX-License-Identifier: MIT
// Scene-file objects and components as the level expander writes them.
// Private to platform/scene.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/transform.h"

namespace platform {

inline nlohmann::json jsonVec(const glm::vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// Empty lists are left out, so an object with neither components nor children holds its name
// alone.
inline nlohmann::json jsonObject(const std::string& name,
                                 nlohmann::json components = nlohmann::json::array(),
                                 nlohmann::json children = nlohmann::json::array()) {
  nlohmann::json o = {{"name", name}};
  if (!components.empty()) o["components"] = std::move(components);
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

inline nlohmann::json meshRenderer(const char* shape, const glm::vec3& size, const char* colour) {
  return {{"type", "MeshRenderer"}, {"shape", shape}, {"size", jsonVec(size)}, {"color", colour}};
}

inline nlohmann::json triggerBox(const glm::vec3& size) {
  return {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", jsonVec(size)}};
}

// `o` at `p`, turned to the frame of those axes.
inline nlohmann::json posed(nlohmann::json o, const glm::vec3& p, const glm::vec3& right,
                            const glm::vec3& up, const glm::vec3& forward) {
  // The position and rotation replace any that `o` already held.
  o["position"] = jsonVec(p);
  // The axes become the columns of a rotation matrix, so they must be of unit length and at right
  // angles, with right equal to up cross forward. Otherwise the quaternion taken from the matrix
  // is no true turn. The scene object stores the turn as Euler angles.
  o["rotation"] = jsonVec(quatToEuler(glm::quat_cast(glm::mat3(right, up, forward))));
  return o;
}

}  // namespace platform
